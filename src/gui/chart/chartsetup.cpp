/*
 * Builds the chart's fixed set of graphs, appends readings to them and recolours them. Graphs are
 * found by index alone, so the order in which they are created is what ties a slot and quantity to
 * its graph. Setup has to run before readings arrive, since appending does nothing while graphs
 * are lacking. Colouring changes only pens and scatter styles, so it can be repeated at any time
 * after setup.
 */
#include "gui/chart/chartsetup.h"

#include <QColor>
#include <QPen>
#include <QString>

#include <qcustomplot.h>

#include "core/chart/chartseries.h"
#include "core/theme/currentcolors.h"
#include "gui/chart/chartgraph.h"
#include "gui/chart/replotpacer.h"

namespace {

// Colours of the design, before a theme recolours the graphs.
const QColor kLime(0, 255, 0);
const QColor kRed(255, 0, 0);
const QColor kSpeedBlue(0, 128, 255);
const QColor kGreen(0, 128, 0);

QCPGraph* AddGraph(QCustomPlot* chart, QCPAxis* valueAxis, const QString& name, const QPen& pen) {
    // Registers itself with the chart, which owns it from here on.
    auto* graph = new CChartGraph(chart->xAxis, valueAxis);
    graph->setName(name);
    graph->setPen(pen);
    graph->setLineStyle(QCPGraph::lsLine);
    graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
    graph->setAdaptiveSampling(true);
    graph->setVisible(false); // a series shows once its quantity is chosen
    return graph;
}

} // namespace

void SetupChartSeries(QCustomPlot* chart) {
    // Deletes the graphs of an earlier setup, so pointers to them must not be kept across this
    // call. The pacer survives and is created only once per chart.
    chart->clearGraphs();
    if (!CReplotPacer::of(chart))
        new CReplotPacer(chart);
    // Torque, power and speed follow in blocks of one graph per slot, then the marker. Inserting
    // or reordering a block shifts the indices the other functions compute.
    for (int slot = 0; slot < Chart::kSlotCount; ++slot)
        AddGraph(chart, chart->yAxis, QStringLiteral("Крутящий момент %1").arg(slot + 1), QPen(kLime, 2));
    AddGraph(chart, chart->yAxis, QStringLiteral("Мощность 1"), QPen(kRed, 2));
    for (int slot = 1; slot < Chart::kSlotCount; ++slot)
        AddGraph(chart, chart->yAxis2, QStringLiteral("Мощность %1").arg(slot + 1),
                 QPen(kRed, 1, Qt::DotLine));
    AddGraph(chart, chart->yAxis, QStringLiteral("Частота 1"), QPen(kSpeedBlue, 2));
    for (int slot = 1; slot < Chart::kSlotCount; ++slot)
        AddGraph(chart, chart->yAxis2, QStringLiteral("Частота %1").arg(slot + 1), QPen(kSpeedBlue, 1));
    QCPGraph* marker = AddGraph(chart, chart->yAxis, QStringLiteral("MSeries"), QPen(kGreen, 1));
    marker->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, kGreen, kGreen, 5));

    chart->xAxis->setLabel(QStringLiteral("Время эксперимента, сек"));
    chart->yAxis->setLabel(QStringLiteral("Крутящий момент, Нм"));
    chart->yAxis2->setLabel(QStringLiteral("Температура, град Ц."));
    chart->yAxis2->setRange(-70, 70);
    // A hidden axis still scales the graphs attached to it, so its range matters even while it is
    // not drawn.
    chart->yAxis2->setVisible(false);
    chart->legend->setVisible(false);
}

void AppendReading(QCustomPlot* chart, int slot, double time, double torque, double power, double speed) {
    if (slot < 0 || slot >= Chart::kSlotCount || chart->graphCount() < Chart::kSeriesCount)
        return;
    CChartGraph* torqueGraph = ChartGraph(chart, Chart::TorqueSeries(slot));
    CChartGraph* powerGraph = ChartGraph(chart, Chart::PowerSeries(slot));
    CChartGraph* speedGraph = ChartGraph(chart, Chart::SpeedSeries(slot));
    if (!torqueGraph || !powerGraph || !speedGraph)
        return;
    // Each of the three is appended; a replot only when one of them changes the page in view.
    const bool torqueShown = torqueGraph->addPoint(time, torque);
    const bool powerShown = powerGraph->addPoint(time, power);
    const bool speedShown = speedGraph->addPoint(time, speed);
    // The results are collected first because calling addPoint inside the || chain would skip the
    // remaining appends after the first true. The three series would then no longer share their
    // times, which the lookup of speed and power by torque time relies on.
    PointsAdded(chart, torqueShown || powerShown || speedShown);
}

void SetSeriesColour(QCustomPlot* chart, int series, std::uint32_t rgb) {
    if (series < 0 || series >= chart->graphCount())
        return;
    QCPGraph* graph = chart->graph(series);
    QPen pen = graph->pen();
    // Changing a copy of the pen keeps its width and line style, so dotted series stay dotted.
    pen.setColor(QColor::fromRgb(rgb));
    graph->setPen(pen);
    // Scatter symbols carry their own pen and brush, which setPen on the graph does not touch.
    if (graph->scatterStyle().shape() != QCPScatterStyle::ssNone) {
        QCPScatterStyle style = graph->scatterStyle();
        style.setPen(pen);
        style.setBrush(QBrush(pen.color()));
        graph->setScatterStyle(style);
    }
}

void ColourSeriesOfSlot(QCustomPlot* chart, int slot, const SCurrentColors& colours) {
    if (slot < 0 || slot >= Chart::kSlotCount)
        return;
    SetSeriesColour(chart, Chart::TorqueSeries(slot), colours.SlotGraph(slot, 0));
    SetSeriesColour(chart, Chart::PowerSeries(slot), colours.SlotGraph(slot, 1));
    SetSeriesColour(chart, Chart::SpeedSeries(slot), colours.SlotGraph(slot, 2));
}

void ColourSeriesOfFile(QCustomPlot* chart, const SCurrentColors& colours) {
    for (int series = 0; series < Chart::kSeriesCount; ++series) {
        // Slots 2 to 4 that the file measured take their own colour; the empty series of a
        // one-sensor file keep the colour of their quantity.
        const int slot = series % 4;
        // The torque series decides for all three quantities of a slot, so its power and speed
        // change colour with it even when they hold no points.
        const bool ownColour = series != Chart::kMarkerSeries && slot > 0 &&
                               !ChartPoints(chart, Chart::TorqueSeries(slot)).empty();
        // Series 6 is slot 2 of the power block: with torque points it takes SlotGraph(2, 0),
        // otherwise colours[1], as 6 / 4 is 1.
        SetSeriesColour(chart, series, ownColour ? colours.SlotGraph(slot, 0) : colours[series / 4]);
    }
}
