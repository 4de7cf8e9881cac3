#pragma once

#include <vector>

class QCustomPlot;

// The series of the slots beyond the first on the main chart. The chart controller shows the
// quantity of slot 0 (series 0, 4 or 8); the series of slots 2 to 4 of that quantity that hold
// points show with it, on the same value axis, so the quantity buttons switch every slot. With one
// sensor nothing but slot 0 ever holds points, and the chart is what it always was.
namespace SlotSeries {

// Slots (0 to 3) whose torque series holds points, in slot order.
std::vector<int> SlotsWithPoints(const QCustomPlot* chart);

// Each series of slots 1 to 3 visible exactly when slot 0's series of its quantity is and it holds
// points; a series shown is moved onto the left value axis. Returns whether anything changed.
bool FollowSlotZero(QCustomPlot* chart);

// The visible series of a slot (the quantity on screen), or -1 when none of its series shows.
int ShownSeriesOf(const QCustomPlot* chart, int slot);

} // namespace SlotSeries
