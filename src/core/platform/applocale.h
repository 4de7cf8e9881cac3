#pragma once

#include <QChar>
#include <QLocale>
#include <QString>

#include <optional>

// The user's locale as the program sees it: decimal separator for numbers typed or stored as text,
// the short date and long time formats of exports and the status bar. QLocale::system() unless a
// test has set another one.
namespace AppLocale {

QLocale current();
void set(const QLocale& locale); // tests: Russian for decimal commas, English for points
void reset();                    // back to QLocale::system()

QChar decimalSeparator();
QString shortDateFormat(); // QDateTime format string, e.g. "dd.MM.yyyy"
QString longTimeFormat();  // e.g. "H:mm:ss"

// Locale-aware number text, as the platform's StrToFloat / FloatToStr would do it. Stored files
// are read with parseReal, so they mean what they always meant.
std::optional<double> parseReal(const QString& text);
// A number the user typed into a field: a decimal point or a decimal comma under any locale (one
// mark at most, no group separators).
std::optional<double> parseTypedReal(const QString& text);
QString formatReal(double value, int significantDigits = 15);

} // namespace AppLocale
