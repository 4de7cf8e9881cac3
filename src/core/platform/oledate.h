#pragma once

#include <QDateTime>

// Date-time values as the program's files hold them: a 64-bit real counting days since
// 30 December 1899 00:00 local time, the fraction being the time of day.
double ToOleDate(const QDateTime& dateTime);
QDateTime FromOleDate(double days);

// The current local date-time as such a value.
double OleNow();
