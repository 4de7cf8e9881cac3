#include "core/chart/statisticstext.h"

#include <cmath>

#include <QStringList>

#include "core/platform/applocale.h"

namespace Chart {

QString FormatStatistic(double value, int digits) {
    // A value with more integer digits than asked for is shown whole rather than as "1.0593E5":
    // readable, and a spreadsheet takes it as the number it is.
    if (std::isfinite(value) && std::fabs(value) >= std::pow(10.0, digits) && std::fabs(value) < 1e15)
        return QString::number(std::llround(value));
    return AppLocale::formatReal(value, digits);
}

SStatisticsCells CellsOf(const SRangeStatistics& stats, int digits) {
    SStatisticsCells cells;
    cells.count = QString::number(stats.count);
    if (stats.count == 0)
        return cells;
    cells.min = FormatStatistic(stats.min, digits);
    cells.max = FormatStatistic(stats.max, digits);
    cells.mean = FormatStatistic(stats.mean, digits);
    cells.rms = FormatStatistic(stats.rms, digits);
    return cells;
}

namespace {

// A tab or a line break inside a title would shift the cells of the pasted table.
QString Cell(QString text) {
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}

} // namespace

QString StatisticsClipboardText(const QString& rangeCaption, double from, double to,
                                const SStatisticsColumns& columns, std::span<const SStatisticsRow> rows) {
    const QChar tab = QLatin1Char('\t');
    QString text =
        Cell(rangeCaption) + tab + FormatStatistic(from) + tab + FormatStatistic(to) + QLatin1Char('\n');
    text += QStringList{Cell(columns.quantity), Cell(columns.min), Cell(columns.max),
                        Cell(columns.mean),     Cell(columns.rms), Cell(columns.count)}
                .join(tab) +
            QLatin1Char('\n');
    for (const SStatisticsRow& row : rows) {
        const SStatisticsCells cells = CellsOf(row.stats);
        text +=
            QStringList{Cell(row.quantity), cells.min, cells.max, cells.mean, cells.rms, cells.count}.join(
                tab) +
            QLatin1Char('\n');
    }
    return text;
}

} // namespace Chart
