/*
 * Turns option text into a checked number of seconds. Both parsers share one helper that refuses
 * text which is not a finite number, then apply their own limits; an empty optional means the
 * option is to be refused.
 */
#include "runoptions.h"

#include <cmath>

namespace {

std::optional<double> parseFinite(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> ParseRunSeconds(const QString& text) {
    const std::optional<double> value = parseFinite(text);
    if (!value)
        return std::nullopt;
    // Zero passes although it lies below kMinSeconds: "0" and "0.1" are accepted, "0.05" is not.
    if (*value == 0 || (*value >= RunLimits::kMinSeconds && *value <= RunLimits::kMaxSeconds))
        return value;
    return std::nullopt;
}

std::optional<double> ParseAverageSeconds(const QString& text) {
    const std::optional<double> value = parseFinite(text);
    if (!value || *value < RunLimits::kMinAverage || *value > RunLimits::kMaxAverage)
        return std::nullopt;
    return value;
}
