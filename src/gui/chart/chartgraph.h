#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include <qcustomplot.h>

#include "core/chart/seriesline.h"

// A graph of the main chart that draws a series kept outside QCustomPlot (chunked, shared with the
// copies a save takes): the experiment's, once showLine bound it, else one of its own. It hands
// QCustomPlot only what the page in view draws: the points of the page, or, when
// there are more than a few per pixel column, each column's first, lowest, highest and last point.
// A replot therefore costs the same for a minute of readings as for ten million of them.
//
// The points are read and written through points() and addPoint(): QCPGraph::data() holds only what
// was last drawn, and anything added there is replaced by the next replot.
class CChartGraph final : public QCPGraph {
    Q_OBJECT

public:
    CChartGraph(QCPAxis* keyAxis, QCPAxis* valueAxis);

    // Draws `line` from now on (the experiment's series, which outlives the binding); null goes
    // back to the graph's own series.
    void showLine(Chart::SeriesLine* line);
    const Chart::SeriesLine& line() const { return *m_line; }

    const Chart::CChunkedPoints& points() const { return m_line->points(); }
    // Appends one point to the series drawn (times arrive in ascending order). Returns whether it
    // changes what the page in view shows (see showsStretch).
    bool addPoint(double time, double value);
    // Whether a line from a point at `from` to one at `to` shows on the page in view: the graph is
    // visible and the stretch crosses the page's times.
    bool showsStretch(double from, double to) const;
    // The line breaks before the next point added (a lost link that was regained): the points on
    // both sides stay, only the stretch between them is not drawn.
    void breakLine() { m_line->breakLine(); }
    // The times of the first points after each break.
    const std::vector<double>& breaks() const { return m_line->breaks(); }
    // Replaces every point, e.g. with those of a file read on a worker thread.
    void setStore(Chart::CSeriesStore store) { m_line->replace(std::move(store)); }
    void clearPoints();

    QCPRange getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange& inKeyRange = QCPRange()) const override;

protected:
    void draw(QCPPainter* painter) override;
    // What the page draws is reduced already, to the points that matter in each pixel column;
    // QCustomPlot's own sampling would only move them.
    // A reduced page is drawn column by column: each pixel column's stretch of the line as one
    // rectangle the pen's width wide, which covers the pixels the wide strokes through its points
    // would; a wide pen's strokes cost far more to fill than rectangles do.
    void drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const override;
    void getOptimizedLineData(QVector<QCPGraphData>* lineData,
                              const QCPGraphDataContainer::const_iterator& begin,
                              const QCPGraphDataContainer::const_iterator& end) const override;

private:
    void updatePage();

    Chart::SeriesLine m_ownLine;
    Chart::SeriesLine* m_line = &m_ownLine;
    // What the drawn points were made for, so a replot that changes none of it reuses them.
    Chart::SPageSpan m_drawnPage;
    std::pair<std::size_t, std::size_t> m_drawnRange{0, 0};
    const Chart::SeriesLine* m_drawnLine = nullptr;
    std::uint64_t m_drawnRevision = 0;
    bool m_reduced = false;
    std::vector<Chart::SPoint> m_pagePoints;
};

// The graph of a series of the main chart (SetupChartSeries makes them), or null.
CChartGraph* ChartGraph(const QCustomPlot* chart, int series);
// The points of a series of the main chart; an empty series for an index out of range.
const Chart::CChunkedPoints& ChartPoints(const QCustomPlot* chart, int series);
