/*
 * Converts between QDateTime and a day count whose whole part picks the date and whose fraction,
 * taken without its sign, gives the time of day.
 */
#include "core/platform/oledate.h"

#include <QDate>
#include <QTime>

#include <cmath>

namespace {

const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;

} // namespace

// Noon on 29 December 1899 is day -1 with fraction 0.5 and gives -1.5.
double ToOleDate(const QDateTime& dateTime) {
    const QDateTime local = dateTime.toLocalTime();
    const double days = static_cast<double>(kEpoch.daysTo(local.date()));
    const double fraction = local.time().msecsSinceStartOfDay() / kMsPerDay;
    // Before the epoch the whole part counts backwards but the fraction still adds time of day.
    return days >= 0 ? days + fraction : days - fraction;
}

// Infinite, NaN and out-of-range input gives an invalid QDateTime.
QDateTime FromOleDate(double days) {
    if (!std::isfinite(days) || std::fabs(days) > 2958466.0) // beyond 31 December 9999
        return {};
    const double whole = std::trunc(days);
    const double fraction = std::fabs(days - whole);
    qint64 ms = std::llround(fraction * kMsPerDay);
    qint64 wholeDays = static_cast<qint64>(whole);
    // Rounding can reach a full day, which QTime cannot hold: 1.9999999999 gives 86400000 ms and
    // becomes day 2 at 0 ms.
    if (ms >= static_cast<qint64>(kMsPerDay)) {
        ms -= static_cast<qint64>(kMsPerDay);
        wholeDays += days >= 0 ? 1 : -1;
    }
    return QDateTime(kEpoch.addDays(wholeDays), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

double OleNow() {
    return ToOleDate(QDateTime::currentDateTime());
}
