#include "gui/common/clampingspinbox.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/platform/applocale.h"

CClampingSpinBox::CClampingSpinBox(QWidget* parent) : QSpinBox(parent) {
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

namespace {

// A typed number, whole or with a decimal point or comma ("5.5", "5,5", "5."), so that the separator
// is kept while typing instead of being dropped (5.5 would otherwise become 55).
std::optional<double> typedNumber(const QString& input) {
    QString text = input.trimmed();
    if (text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char(',')))
        text.chop(1);
    const std::optional<double> value = AppLocale::parseTypedReal(text);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

} // namespace

QValidator::State CClampingSpinBox::validate(QString& input, int& pos) const {
    const QValidator::State state = QSpinBox::validate(input, pos);
    if (state != QValidator::Invalid)
        return state;
    // Out of range or not whole, but a number: kept while typing, corrected when editing ends.
    return typedNumber(input) ? QValidator::Intermediate : QValidator::Invalid;
}

void CClampingSpinBox::fixup(QString& input) const {
    if (const auto value = typedNumber(input)) {
        // To the nearest whole number in range; the box shows what it took.
        const double clamped =
            std::clamp(std::round(*value), static_cast<double>(minimum()), static_cast<double>(maximum()));
        input = QString::number(static_cast<long long>(clamped));
    } else {
        QSpinBox::fixup(input);
    }
}
