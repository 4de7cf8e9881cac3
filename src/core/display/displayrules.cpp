/*
 * Applies the display rules that turn raw torque, speed and power into numbers, units and text.
 * The torque functions all take their prefix from TorquePrefixFor, so value, unit and decimals
 * agree as long as callers pass the same rated value. Power picks its unit from its own magnitude
 * instead, and AutoFormat leaves the final text to FormatFixed.
 */
#include "core/display/displayrules.h"

#include "core/display/numberformat.h"
#include "core/language/interfacewords.h"

#include <algorithm>
#include <cmath>

namespace display {

TorquePrefix TorquePrefixFor(float ratedValue) {
    if (ratedValue < 10.0f)
        return TorquePrefix::Milli;
    if (ratedValue >= 10000.0f)
        return TorquePrefix::Kilo;
    return TorquePrefix::None;
}

float ScaleTorque(float torque, float ratedValue) {
    switch (TorquePrefixFor(ratedValue)) {
    case TorquePrefix::Milli:
        return static_cast<float>(static_cast<double>(torque) * 1000.0);
    case TorquePrefix::Kilo:
        return static_cast<float>(static_cast<double>(torque) * 0.001);
    case TorquePrefix::None:
        break;
    }
    return torque;
}

QString TorqueUnitText(float ratedValue, const SUnitWords& words) {
    switch (TorquePrefixFor(ratedValue)) {
    case TorquePrefix::Milli:
        return words.UnitMilliText + words.UnitNewtonText;
    case TorquePrefix::Kilo:
        return words.UnitKiloText + words.UnitNewtonText;
    case TorquePrefix::None:
        break;
    }
    return words.UnitNewtonText;
}

int TorqueDecimals(float ratedValue) {
    // The rated value is scaled by its own prefix first: 50 stays "50" and gets 4 - 2 = 2
    // decimals, while 5 becomes "5000" and gets none.
    const double scaled = std::trunc(static_cast<double>(ScaleTorque(ratedValue, ratedValue)));
    if (!std::isfinite(scaled))
        return 0;
    const QString text = QString::number(scaled, 'f', 0);
    return std::max(0, 4 - static_cast<int>(text.size()));
}

bool IsOverload(float torque, float ratedValue) {
    return std::fabs(torque) > ratedValue;
}

const std::array<QString, 5>& PowerUnitTable() {
    return CurrentInterfaceWords().powerUnits;
}

SPowerShown PowerForDisplay(float power, std::int32_t unitScale) {
    const double p = std::fabs(static_cast<double>(power));
    // Widened so that adding up to 3 below cannot overflow, even for an extreme unit scale.
    const long long u = unitScale;
    double v = 0;
    long long k = 0;
    if (std::isnan(p) || p < 0.00001) {
        v = 0;
        k = 0;
    } else if (p < 0.01) {
        // This range steps one unit down, which scale 0 cannot do as it already starts at index 0,
        // so it shows zero. With scale 1, 0.005 becomes 5000 at index 0.
        v = u >= 1 ? p * 1000000.0 : 0.0;
        k = u >= 1 ? u - 1 : 0;
    } else if (p < 10) {
        v = p * 1000.0;
        k = u;
    } else if (p < 10000) {
        v = p;
        k = u + 1;
    } else if (p < 10000000) {
        v = p * 0.001;
        k = u + 2;
    } else if (p < 10000000000.0) {
        // Scale 2 would need index 5, past the end of the table, so the display stays at 9999.9 in
        // the largest unit.
        v = u <= 1 ? p * 0.000001 : 9999.9;
        k = u <= 1 ? u + 3 : 4;
    } else {
        v = 9999.9;
        k = 4;
    }
    if (!(power > 0))
        v = -v;
    return {static_cast<float>(v), static_cast<int>(std::clamp<long long>(k, 0, 4))};
}

QString AutoFormat(float value) {
    const double x = value;
    const double a = std::fabs(x);
    double shown = x;
    int precision = 4;
    int decimals = 4;
    if (a >= 10000) {
        precision = 5;
        decimals = 0;
        // Adding 5 before the cut rounds a positive value to tens: 12347 gives 1235.2, then 1235,
        // then 12350. The precision of 5 keeps such a five-digit number out of FormatFixed's
        // general format.
        shown = 10.0 * std::trunc((x + 5.0) * 0.1);
    } else if (a >= 1000) {
        decimals = 0;
    } else if (a >= 100) {
        decimals = 1;
    } else if (a >= 10) {
        decimals = 2;
    } else if (a >= 1) {
        decimals = 3;
    }
    // Drops the sign of negative values. Zero becomes -0.0, which FormatFixed prints without a
    // minus.
    if (!(x > 0))
        shown = -shown;
    return FormatFixed(shown, precision, decimals);
}

QString Pad(const QString& text, int places) {
    if (places <= 0)
        return {};
    // "12.5" in 6 places leaves 2 free and gives "00" and four spaces. Ten spaces are enough for
    // texts of up to ten characters.
    const qsizetype missing = std::max<qsizetype>(0, places - text.size());
    QString shadow = QString(missing, QLatin1Char('0')) + QString(10, QLatin1Char(' '));
    shadow.truncate(places);
    return shadow;
}

} // namespace display
