/*
 * Visibility of the further slots' series is derived from slot 0 and from which series hold
 * points. FollowSlotZero applies that to the graphs, and ShownSeriesOf reads the result back, so
 * it must run after FollowSlotZero to reflect new points. Nothing is stored here: the state is in
 * the chart's graphs.
 */
#include "gui/chart/slotseries.h"

#include <qcustomplot.h>

#include "core/chart/chartseries.h"
#include "gui/chart/chartgraph.h"

namespace SlotSeries {

namespace {
// Series of one quantity are consecutive by slot, so base + slot is the index: base 4 and slot 2
// give series 6. ShownSeriesOf returns the first visible one in this order.
constexpr int kQuantityBases[] = {Chart::TorqueSeries(0), Chart::PowerSeries(0), Chart::SpeedSeries(0)};
}

std::vector<int> SlotsWithPoints(const QCustomPlot* chart) {
    std::vector<int> shownSlots;
    // A chart without the full set of series has no valid slot indexes, so it lists no slots.
    if (chart->graphCount() < Chart::kSeriesCount)
        return shownSlots;
    for (int slot = 0; slot < Chart::kSlotCount; ++slot)
        if (!ChartPoints(chart, Chart::TorqueSeries(slot)).empty())
            shownSlots.push_back(slot);
    return shownSlots;
}

bool FollowSlotZero(QCustomPlot* chart) {
    if (chart->graphCount() < Chart::kSeriesCount)
        return false;
    bool changed = false;
    for (const int base : kQuantityBases) {
        const bool quantityShown = chart->graph(base)->visible();
        // Starts at 1: slot 0 is only read here, its visibility is set elsewhere.
        for (int slot = 1; slot < Chart::kSlotCount; ++slot) {
            QCPGraph* graph = chart->graph(base + slot);
            const bool show = quantityShown && !ChartPoints(chart, base + slot).empty();
            // The design puts power and speed of shownSlots 2 to 4 on the hidden right axis; shown
            // beside slot 1 they need its scale.
            if (show && graph->valueAxis() != chart->yAxis) {
                graph->setValueAxis(chart->yAxis);
                changed = true;
            }
            if (graph->visible() != show) {
                graph->setVisible(show);
                changed = true;
            }
        }
    }
    return changed;
}

int ShownSeriesOf(const QCustomPlot* chart, int slot) {
    if (chart->graphCount() < Chart::kSeriesCount || slot < 0 || slot >= Chart::kSlotCount)
        return -1;
    for (const int base : kQuantityBases)
        if (chart->graph(base + slot)->visible())
            return base + slot;
    return -1;
}

} // namespace SlotSeries
