#include "core/platform/applocale.h"

#include <QReadWriteLock>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

QReadWriteLock& lock() {
    static QReadWriteLock l;
    return l;
}

std::optional<QLocale>& overridden() {
    static std::optional<QLocale> locale;
    return locale;
}

} // namespace

namespace AppLocale {

QLocale current() {
    QReadLocker guard(&lock());
    return overridden() ? *overridden() : QLocale::system();
}

void set(const QLocale& locale) {
    QWriteLocker guard(&lock());
    overridden() = locale;
}

void reset() {
    QWriteLocker guard(&lock());
    overridden().reset();
}

QChar decimalSeparator() {
    const QString sep = current().decimalPoint();
    return sep.isEmpty() ? QLatin1Char('.') : sep.front();
}

QString shortDateFormat() {
    return current().dateFormat(QLocale::ShortFormat);
}

QString longTimeFormat() {
    // Qt's long time format carries the time zone; the platform's long time does not.
    QString format = current().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

std::optional<double> parseReal(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QChar sep = decimalSeparator();
    // Only the locale's own separator is accepted, no group separators: "0,5" is not a number
    // under a point locale, and "1.5" is not one under a comma locale.
    const QChar other = sep == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
    if (trimmed.contains(other))
        return std::nullopt;
    QString c = trimmed;
    c.replace(sep, QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(c, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<double> parseTypedReal(const QString& text) {
    const QString trimmed = text.trimmed();
    // Either decimal mark is taken, whatever the locale: the lists show "0,2" and the manual
    // writes "2,5", while a keyboard layout or habit gives "2.5". One mark at most; there are no
    // group separators, so "1,234.5" and "1.234,5" are refused rather than guessed at.
    if (trimmed.isEmpty() || trimmed.count(QLatin1Char('.')) + trimmed.count(QLatin1Char(',')) > 1)
        return std::nullopt;
    QString c = trimmed;
    c.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(c, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QString formatReal(double value, int significantDigits) {
    // General format as the platform writes it: fixed notation while the value has no more integer
    // digits than the precision and is at least 0.00001, otherwise "1.5E-6" / "1E20" style.
    const double magnitude = std::fabs(value);
    QString text;
    if (value == 0.0) {
        text = QStringLiteral("0");
    } else if (magnitude >= 1e-5 && magnitude < std::pow(10.0, significantDigits)) {
        const int integerDigits = static_cast<int>(std::floor(std::log10(magnitude))) + 1;
        const int decimals = std::max(0, significantDigits - integerDigits);
        // Round to the significant digits first, then print without trailing zeros.
        text =
            QLocale::c().toString(QString::number(value, 'g', significantDigits).toDouble(), 'f', decimals);
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
    } else {
        text = QString::number(value, 'g', significantDigits);
        const qsizetype e = text.indexOf(QLatin1Char('e'));
        if (e >= 0) {
            QString exponent = text.mid(e + 1);
            const bool negative = exponent.startsWith(QLatin1Char('-'));
            exponent.remove(QLatin1Char('+')).remove(QLatin1Char('-'));
            while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
                exponent.remove(0, 1);
            text =
                text.left(e) + QStringLiteral("E") + (negative ? QStringLiteral("-") : QString()) + exponent;
        }
    }
    text.replace(QLatin1Char('.'), decimalSeparator());
    return text;
}

} // namespace AppLocale
