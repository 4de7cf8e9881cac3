#include "core/display/numberformat.h"

#include "core/platform/applocale.h"

#include <algorithm>
#include <cmath>

namespace {

// Number of digits before the decimal point; negative or zero for magnitudes below 1
// (0.05 gives -1). Taken from the shortest exact decimal text so 1000 is not 999.99...
int integerDigits(double magnitude) {
    const QString e = QString::number(magnitude, 'e', 16);
    const qsizetype at = e.indexOf(QLatin1Char('e'));
    return e.mid(at + 1).toInt() + 1;
}

} // namespace

QString FormatFixed(double value, int precision, int decimals) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    precision = std::clamp(precision, 1, 18);
    decimals = std::clamp(decimals, 0, 18);
    const double magnitude = std::fabs(value);
    QString text;
    if (magnitude == 0.0) {
        text = QString::number(0.0, 'f', decimals);
    } else {
        const int digits = integerDigits(magnitude);
        if (digits > precision)
            return AppLocale::formatReal(value, precision);
        const int kept = std::min(decimals, precision - digits);
        // 'f' rounds the exact binary value; halves (exact only for values like 2.5) go away from zero.
        text = QString::number(value, 'f', std::max(kept, 0));
        if (kept < decimals) {
            if (kept <= 0)
                text += QLatin1Char('.');
            text += QString(decimals - std::max(kept, 0), QLatin1Char('0'));
        }
        if (decimals == 0 && text.endsWith(QLatin1Char('.')))
            text.chop(1);
        if (text.startsWith(QLatin1Char('-')) &&
            text.count(QLatin1Char('0')) + 1 + text.count(QLatin1Char('.')) == text.size())
            text.remove(0, 1);
    }
    text.replace(QLatin1Char('.'), AppLocale::decimalSeparator());
    return text;
}
