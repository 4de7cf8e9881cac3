/*
 * Looks up chart readings by time for the cursor. A slot's torque series decides which reading is
 * nearest, and the speed and power series are then searched at that reading's exact time, so the
 * values belong together. The points are read in place through short-lived views, without copying
 * a series.
 */
#include "gui/chart/chartpoints.h"

#include "core/chart/chartseries.h"
#include "gui/chart/chartgraph.h"

const Chart::CChunkedPoints& CSeriesPoints::ChartPointsOf(const QCustomPlot* chart, int series) {
    return ChartPoints(chart, series);
}

namespace {

// The value of a series at the reading's own time: its points were appended with the torque's,
// so the nearest one is that reading's.
std::optional<double> ValueAt(const QCustomPlot* chart, int series, double time) {
    const CSeriesPoints points(chart, series);
    if (const std::optional<std::size_t> index = Chart::NearestIndex(points, time))
        return points.value(*index);
    return std::nullopt;
}

std::optional<SChartReading> SlotReadingNear(const QCustomPlot* chart, int slot, double time) {
    const CSeriesPoints torque(chart, Chart::TorqueSeries(slot));
    const std::optional<std::size_t> index = Chart::NearestIndex(torque, time);
    if (!index)
        return std::nullopt;
    SChartReading reading;
    reading.time = torque.time(*index);
    reading.torque = torque.value(*index);
    reading.speed = ValueAt(chart, Chart::SpeedSeries(slot), reading.time);
    reading.power = ValueAt(chart, Chart::PowerSeries(slot), reading.time);
    return reading;
}

} // namespace

std::optional<SChartReading> ReadingNear(const QCustomPlot* chart, double time) {
    return SlotReadingNear(chart, 0, time);
}

std::vector<SSlotChartReading> SlotReadingsNear(const QCustomPlot* chart, double time) {
    std::vector<SSlotChartReading> readings;
    std::optional<double> at;
    for (int slot = 0; slot < Chart::kSlotCount; ++slot) {
        // The first slot with points sets the time for the rest. Asked for 10.0, it may answer
        // with 10.4; a later slot with points at 9.9 and 10.3 then gives 10.3, though 9.9 is
        // nearer to the mouse.
        if (const std::optional<SChartReading> reading = SlotReadingNear(chart, slot, at.value_or(time))) {
            if (!at)
                at = reading->time;
            readings.push_back({slot, *reading});
        }
    }
    return readings;
}
