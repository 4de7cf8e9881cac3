#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include <qcustomplot.h>

#include "core/chart/seriespoints.h"
#include "core/chart/timeseries.h"

// The points of one chart series as the cursor and the range statistics read them: by index, by
// time, and by a lower bound on the time. The one place that knows how the chart stores its
// points; whatever the storage, the readers above it stay as they are.
class CSeriesPoints final {
public:
    // A series that does not exist reads as empty.
    explicit CSeriesPoints(const QCustomPlot* chart, int series) : m_points(&ChartPointsOf(chart, series)) {}

    std::size_t size() const { return m_points->size(); }
    double time(std::size_t index) const { return m_points->time(index); }
    double value(std::size_t index) const { return m_points->value(index); }
    std::size_t lowerBound(double time) const { return m_points->lowerBound(time); }

private:
    static const Chart::CChunkedPoints& ChartPointsOf(const QCustomPlot* chart, int series);
    const Chart::CChunkedPoints* m_points;
};
static_assert(Chart::TimeSeries<CSeriesPoints>);

// The reading of the experiment on screen nearest in time to a moment: its time and torque, and
// the speed and power at that time (none when the sensor gave no speed).
struct SChartReading {
    double time = 0;
    double torque = 0;
    std::optional<double> speed;
    std::optional<double> power;
};
std::optional<SChartReading> ReadingNear(const QCustomPlot* chart, double time);

// The reading nearest in time of every slot that holds points, in slot order: the first such slot's
// reading nearest to `time`, every other slot's reading nearest to that reading's time.
struct SSlotChartReading {
    int slot = 0;
    SChartReading reading;
};
std::vector<SSlotChartReading> SlotReadingsNear(const QCustomPlot* chart, double time);
