#include "gui/chart/chartgraph.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace {
constexpr std::size_t kPointsPerColumnForRuns = 16;
} // namespace

CChartGraph::CChartGraph(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPGraph(keyAxis, valueAxis) {}

void CChartGraph::showLine(Chart::SeriesLine* line) {
    m_line = line ? line : &m_ownLine;
    // Another series: nothing drawn so far is of it.
    m_drawnLine = nullptr;
    mDataContainer->clear();
}

bool CChartGraph::addPoint(double time, double value) {
    const Chart::CChunkedPoints& points = m_line->points();
    const double previous = points.empty() ? time : points.back().time;
    m_line->append(time, value);
    return showsStretch(previous, time);
}

bool CChartGraph::showsStretch(double from, double to) const {
    if (!visible() || !keyAxis())
        return false;
    const QCPRange page = keyAxis()->range();
    return from <= page.upper && to >= page.lower;
}

void CChartGraph::clearPoints() {
    m_line->clear();
    mDataContainer->clear();
}

QCPRange CChartGraph::getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain) const {
    const Chart::CChunkedPoints& points = m_line->points();
    foundRange = false;
    if (points.empty())
        return {};
    // The times are ascending, so the ends of each sign domain are found by search.
    std::size_t first = 0;
    std::size_t last = points.size() - 1;
    if (inSignDomain == QCP::sdPositive)
        first = points.lowerBound(std::nextafter(0.0, 1.0));
    else if (inSignDomain == QCP::sdNegative) {
        const std::size_t nonNegative = points.lowerBound(0.0);
        if (nonNegative == 0)
            return {};
        last = nonNegative - 1;
    }
    if (first > last || first >= points.size())
        return {};
    foundRange = true;
    return {points.time(first), points.time(last)};
}

QCPRange CChartGraph::getValueRange(bool& foundRange, QCP::SignDomain inSignDomain,
                                    const QCPRange& inKeyRange) const {
    const Chart::CChunkedPoints& points = m_line->points();
    foundRange = false;
    std::size_t begin = 0;
    std::size_t end = points.size();
    if (inKeyRange != QCPRange()) {
        begin = points.lowerBound(inKeyRange.lower);
        end = points.lowerBoundFrom(begin, std::nextafter(inKeyRange.upper, HUGE_VAL));
    }
    if (begin >= end)
        return {};
    if (inSignDomain == QCP::sdBoth) {
        const Chart::SExtremes at = m_line->store().extremes(begin, end);
        const double low = points.value(at.minAt);
        const double high = points.value(at.maxAt);
        if (std::isnan(low) || std::isnan(high))
            return {};
        foundRange = true;
        return {low, high};
    }
    // Only logarithmic axes ask for one sign; the chart has none, so a plain walk does.
    QCPRange range;
    for (std::size_t i = begin; i < end; ++i) {
        const double v = points.value(i);
        if ((inSignDomain == QCP::sdPositive && !(v > 0)) || (inSignDomain == QCP::sdNegative && !(v < 0)))
            continue;
        if (!foundRange) {
            range = {v, v};
            foundRange = true;
        } else {
            range.expand(v);
        }
    }
    return range;
}

void CChartGraph::updatePage() {
    QCPAxis* key = keyAxis();
    if (!key)
        return;
    const QCPRange range = key->range();
    const QRect rect = key->axisRect()->rect();
    const int length = key->orientation() == Qt::Horizontal ? rect.width() : rect.height();
    // Columns of device pixels, so a high-density screen gets the detail it can show. A logarithmic
    // axis has no columns of equal times: it draws every point.
    const double ratio = std::max(1.0, mParentPlot ? mParentPlot->bufferDevicePixelRatio() : 1.0);
    const int columns = key->scaleType() == QCPAxis::stLinear
                            ? std::max(1, static_cast<int>(std::ceil(length * ratio)))
                            : INT_MAX / 8;
    const Chart::SPageSpan page{range.lower, range.upper, columns};
    const Chart::CSeriesStore& store = m_line->store();
    const auto pageRange = store.pageRange(range.lower, range.upper);
    if (m_drawnLine == m_line && m_drawnRevision == m_line->revision() && page == m_drawnPage &&
        pageRange == m_drawnRange)
        return;
    // Rectangles stand in for the strokes only where the columns are dense enough for the line in
    // each to be a vertical run; in between, the reduced points are stroked as usual.
    const bool reduced = store.pagePoints(page, m_pagePoints);
    m_reduced = reduced && pageRange.second - pageRange.first >=
                               kPointsPerColumnForRuns * static_cast<std::size_t>(columns);
    QVector<QCPGraphData> data;
    data.reserve(static_cast<qsizetype>(m_pagePoints.size()));
    // A point without a value before each break's first point: QCustomPlot leaves the line out
    // there.
    const std::vector<double>& breaks = m_line->breaks();
    auto nextBreak = breaks.begin();
    bool breaksOnPage = false;
    for (const Chart::SPoint& point : m_pagePoints) {
        for (; nextBreak != breaks.end() && *nextBreak <= point.time; ++nextBreak)
            if (!data.isEmpty()) {
                data.append(QCPGraphData(*nextBreak, std::numeric_limits<double>::quiet_NaN()));
                breaksOnPage = true;
            }
        data.append(QCPGraphData(point.time, point.value));
    }
    // The column runs stand in for strokes between points with values only.
    if (breaksOnPage)
        m_reduced = false;
    mDataContainer->set(data, true);
    m_drawnPage = page;
    m_drawnRange = pageRange;
    m_drawnLine = m_line;
    m_drawnRevision = m_line->revision();
}

void CChartGraph::getOptimizedLineData(QVector<QCPGraphData>* lineData,
                                       const QCPGraphDataContainer::const_iterator& begin,
                                       const QCPGraphDataContainer::const_iterator& end) const {
    if (!lineData)
        return;
    lineData->resize(static_cast<qsizetype>(end - begin));
    std::copy(begin, end, lineData->begin());
}

void CChartGraph::drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const {
    const QPen pen = painter->pen();
    if (!m_reduced || pen.style() != Qt::SolidLine || mLineStyle != lsLine || !keyAxis() ||
        keyAxis()->orientation() != Qt::Horizontal) {
        QCPGraph::drawLinePlot(painter, lines);
        return;
    }
    if (pen.style() == Qt::NoPen || pen.color().alpha() == 0)
        return;
    applyDefaultAntialiasingHint(painter);
    const double width = std::max(1.0, pen.widthF());
    const QBrush brush(pen.color());
    // Points are drawn in the column their position rounds to.
    const auto columnOf = [](double x) { return std::floor(x + 0.5); };
    bool havePrevious = false;
    QPointF previous;
    std::size_t i = 0;
    const auto n = static_cast<std::size_t>(lines.size());
    while (i < n) {
        const QPointF first = lines[static_cast<qsizetype>(i)];
        if (std::isnan(first.x()) || std::isnan(first.y())) {
            havePrevious = false; // a gap in the line, as QCustomPlot draws one
            ++i;
            continue;
        }
        const double column = columnOf(first.x());
        double low = first.y(), high = first.y();
        std::size_t j = i + 1;
        QPointF last = first;
        while (j < n) {
            const QPointF p = lines[static_cast<qsizetype>(j)];
            if (std::isnan(p.x()) || std::isnan(p.y()) || columnOf(p.x()) != column)
                break;
            low = std::min(low, p.y());
            high = std::max(high, p.y());
            last = p;
            ++j;
        }
        if (havePrevious) {
            if (columnOf(previous.x()) >= column - 1) {
                // The step from the column before stays within these two columns.
                low = std::min(low, previous.y());
                high = std::max(high, previous.y());
            } else {
                painter->drawLine(previous, first); // a stretch without points: a plain line
            }
        }
        painter->fillRect(QRectF(column - width / 2, low - width / 2, width, high - low + width), brush);
        previous = last;
        havePrevious = true;
        i = j;
    }
}

void CChartGraph::draw(QCPPainter* painter) {
    updatePage();
    QCPGraph::draw(painter);
}

CChartGraph* ChartGraph(const QCustomPlot* chart, int series) {
    if (!chart || series < 0 || series >= chart->graphCount())
        return nullptr;
    return qobject_cast<CChartGraph*>(chart->graph(series));
}

const Chart::CChunkedPoints& ChartPoints(const QCustomPlot* chart, int series) {
    static const Chart::CChunkedPoints kNone;
    const CChartGraph* graph = ChartGraph(chart, series);
    return graph ? graph->points() : kNone;
}
