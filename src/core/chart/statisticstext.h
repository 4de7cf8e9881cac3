#pragma once

#include <span>

#include <QString>

#include "core/chart/rangestatistics.h"

// The texts of the range statistics: each number as the table shows it, and the whole table as
// tab-separated lines for the clipboard, so that it pastes into a spreadsheet cell by cell. Numbers
// carry the user's decimal separator (AppLocale) and no group separators, as a spreadsheet of that
// locale reads them.
namespace Chart {

inline constexpr int kStatisticsDigits = 7; // single-precision readings hold no more
// On screen, where the table and the cursor readout must stay small over the chart.
inline constexpr int kShownDigits = 5;

// Column titles: the quantity column, then minimum, maximum, mean, RMS and the number of readings.
struct SStatisticsColumns {
    QString quantity;
    QString min;
    QString max;
    QString mean;
    QString rms;
    QString count;
};

struct SStatisticsRow {
    QString quantity;
    SRangeStatistics stats;
};

QString FormatStatistic(double value, int digits = kStatisticsDigits);

// Minimum, maximum, mean and RMS of a row, empty when it holds no readings.
struct SStatisticsCells {
    QString min;
    QString max;
    QString mean;
    QString rms;
    QString count;
};
SStatisticsCells CellsOf(const SRangeStatistics& stats, int digits = kStatisticsDigits);

// "<range caption>\t<from>\t<to>", the column titles, then one line per row; lines end with "\n".
QString StatisticsClipboardText(const QString& rangeCaption, double from, double to,
                                const SStatisticsColumns& columns, std::span<const SStatisticsRow> rows);

} // namespace Chart
