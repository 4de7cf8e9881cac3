#include "gui/chart/controlchart.h"

#include <cmath>

#include <algorithm>
#include <array>
#include <span>

#include <qcustomplot.h>

#include "core/chart/chartseries.h"
#include "gui/chart/chartgraph.h"
#include "gui/chart/slotseries.h"

using Chart::SAxisRange;

namespace {

SAxisRange BottomOf(const QCustomPlot* chart) {
    return {chart->xAxis->range().lower, chart->xAxis->range().upper};
}

} // namespace

CControlChart::CControlChart(QCustomPlot* chart, Sources sources)
    : CControlChartSimple(chart), m_sources(std::move(sources)) {
    // The left axis is only ever set by this controller: the user pans the time axis and nothing
    // else, and wheel zooming would leave the page arithmetic behind.
    m_chart->setInteractions(QCP::iRangeDrag);
    m_chart->axisRect()->setRangeDrag(Qt::Horizontal);
    m_chart->axisRect()->setRangeZoom({});
    m_chart->setFocusPolicy(Qt::ClickFocus); // a mouse press on the chart gives it the keyboard
    // The graphs are drawn two pixels wide. Qt strokes a wide polyline as one filled outline, and
    // a long experiment seen whole samples to a zigzag spanning every pixel column: drawn that way
    // one replot of a million oscillating points took 25 s. Segment by segment it takes well under
    // a tenth of a second, at the price of plainer joins.
    m_chart->setPlottingHint(QCP::phFastPolylines, true);
    m_chart->setNoAntialiasingOnDrag(true);

    QObject::connect(m_chart->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), &m_signalContext,
                     [this](const QCPRange&) {
                         if (!m_settingBottom)
                             OnScrolled();
                     });
    m_view = Chart::CChartView(ranges());
    ClearSeries();
}

CControlChart::~CControlChart() = default;

Chart::SChartRanges CControlChart::ranges() const {
    return m_sources.ranges ? m_sources.ranges() : Chart::SChartRanges{};
}

Chart::STimeSpan CControlChart::DataSpan() const {
    // Readings arrive in time order, so each series' extent is its first and last time: the follow
    // step after every reading costs the same however long the experiment is.
    std::array<Chart::SSeriesExtent, Chart::kSeriesCount> extents;
    std::size_t count = 0;
    for (int i = 0; i < std::min(m_chart->graphCount(), Chart::kSeriesCount); ++i) {
        const Chart::CChunkedPoints& points = ChartPoints(m_chart, i);
        if (!points.empty())
            extents[count++] = {points.front().time, points.back().time};
    }
    return Chart::SpanOf(std::span(extents.data(), count));
}

void CControlChart::refresh() {
    m_chart->replot(QCustomPlot::rpQueuedReplot);
}

void CControlChart::setBottom(SAxisRange range) {
    m_settingBottom = true;
    m_chart->xAxis->setRange(range.lower, range.upper);
    m_settingBottom = false;
}

void CControlChart::setLeft(SAxisRange range) {
    m_chart->yAxis->setRange(range.lower, range.upper);
}

void CControlChart::scrollTo(SAxisRange range) {
    setBottom(range);
    OnScrolled();
    refresh();
}

void CControlChart::showOnly(int series) {
    for (int i = 0; i < m_chart->graphCount(); ++i)
        m_chart->graph(i)->setVisible(i == series);
    // The same quantity of every further slot that holds points.
    SlotSeries::FollowSlotZero(m_chart);
}

void CControlChart::ClearSeries() {
    for (int i = 0; i < m_chart->graphCount(); ++i) {
        if (CChartGraph* graph = ChartGraph(m_chart, i))
            graph->clearPoints();
        else
            m_chart->graph(i)->data()->clear();
        m_chart->graph(i)->setVisible(false);
    }
    m_chart->yAxis->setVisible(true);
    m_chart->xAxis->setVisible(true);
    m_chart->yAxis2->setVisible(false);
    refresh();
}

void CControlChart::Reset() {
    ClearSeries();
    m_view.select(Chart::Quantity::Torque, false);
    RestoreInitialScale();
}

void CControlChart::RestoreInitialScale() {
    setBottom(m_view.restoreInitialScale(ranges()));
    RefreshQuantity();
}

void CControlChart::RefreshQuantity() {
    switch (m_view.quantity()) {
    case Chart::Quantity::Torque:
        ShowTorqueChart();
        break;
    case Chart::Quantity::Speed:
        ShowSpeedChart();
        break;
    case Chart::Quantity::Power:
        ShowPowerChart();
        break;
    }
}

void CControlChart::ShowTorqueChart() {
    showOnly(Chart::TorqueSeries(0));
    setLeft(m_view.select(Chart::Quantity::Torque, ranges().negativePower));
    m_chart->yAxis->setLabel(Chart::TorqueAxisTitle(m_sources.units ? m_sources.units() : Chart::SUnits{}));
    refresh();
}

void CControlChart::ShowSpeedChart() {
    showOnly(Chart::SpeedSeries(0));
    setLeft(m_view.select(Chart::Quantity::Speed, ranges().negativePower));
    m_chart->yAxis->setLabel(m_sources.speedTitle ? m_sources.speedTitle() : Chart::kDefaultSpeedTitle);
    ShowLeftAxis();
}

void CControlChart::ShowPowerChart() {
    showOnly(Chart::PowerSeries(0));
    setLeft(m_view.select(Chart::Quantity::Power, ranges().negativePower));
    m_chart->yAxis->setLabel(Chart::PowerAxisTitle(m_sources.units ? m_sources.units().unitScale : 0));
    ShowLeftAxis();
}

void CControlChart::ShowLeftAxis() {
    m_chart->yAxis->setVisible(true);
    refresh();
}

void CControlChart::SetGrid(bool on) {
    m_chart->xAxis->grid()->setVisible(on);
    m_chart->yAxis->grid()->setVisible(on);
    m_chart->yAxis2->grid()->setVisible(false);
    refresh();
}

void CControlChart::FirstPage() {
    scrollTo(m_view.firstPage());
}

void CControlChart::PreviousPage() {
    scrollTo(m_view.previousPage(BottomOf(m_chart)));
}

void CControlChart::NextPage() {
    scrollTo(m_view.nextPage(BottomOf(m_chart)));
}

void CControlChart::LastPage() {
    scrollTo(m_view.lastPage(DataSpan().last));
}

void CControlChart::OnScrolled() {
    m_view.scrolled(BottomOf(m_chart), DataSpan().last);
}

void CControlChart::FollowIfNeeded() {
    if (!m_view.needsFollow(DataSpan().last))
        return;
    // After "График целиком на странице" the page grows with the experiment instead of paging on.
    if (m_view.fitting())
        FitAll();
    else
        LastPage();
}

void CControlChart::ZoomHorizontal(bool zoomIn) {
    if (const std::optional<SAxisRange> bottom = m_view.zoomHorizontal(BottomOf(m_chart), zoomIn)) {
        setBottom(*bottom);
        refresh();
    }
}

void CControlChart::ZoomVertical(bool zoomIn) {
    const QCPRange left = m_chart->yAxis->range();
    setLeft(m_view.zoomVertical({left.lower, left.upper}, zoomIn));
    refresh();
}

void CControlChart::FitValues() {
    const auto largest = [this](int (*seriesOf)(int)) {
        double magnitude = 0;
        for (int slot = 0; slot < 4; ++slot)
            if (const CChartGraph* graph = ChartGraph(m_chart, seriesOf(slot))) {
                const Chart::CChunkedPoints& points = graph->points();
                for (std::size_t i = 0; i < points.size(); ++i)
                    if (const double v = std::fabs(points.value(i)); std::isfinite(v))
                        magnitude = std::max(magnitude, v);
            }
        return magnitude;
    };
    const Chart::SQuantityRanges values{largest(&Chart::TorqueSeries), largest(&Chart::SpeedSeries),
                                        largest(&Chart::PowerSeries)};
    setLeft(m_view.fitValues(values, ranges().negativePower));
    refresh();
}

void CControlChart::FitAll() {
    if (const std::optional<SAxisRange> bottom = m_view.fitAll(DataSpan())) {
        setBottom(*bottom);
        refresh();
    }
}
