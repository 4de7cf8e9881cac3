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

} // namespace

std::optional<SChartReading> ReadingNear(const QCustomPlot* chart, double time) {
    const CSeriesPoints torque(chart, Chart::TorqueSeries(0));
    const std::optional<std::size_t> index = Chart::NearestIndex(torque, time);
    if (!index)
        return std::nullopt;
    SChartReading reading;
    reading.time = torque.time(*index);
    reading.torque = torque.value(*index);
    reading.speed = ValueAt(chart, Chart::SpeedSeries(0), reading.time);
    reading.power = ValueAt(chart, Chart::PowerSeries(0), reading.time);
    return reading;
}
