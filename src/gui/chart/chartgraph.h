#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include <qcustomplot.h>

#include "core/chart/seriesstore.h"

// A graph of the main chart that keeps its points itself (chunked, shared with the copies a save
// takes) and hands QCustomPlot only what the page in view draws: the points of the page, or, when
// there are more than a few per pixel column, each column's first, lowest, highest and last point.
// A replot therefore costs the same for a minute of readings as for ten million of them.
//
// The points are read and written through points() and addPoint(): QCPGraph::data() holds only what
// was last drawn, and anything added there is replaced by the next replot.
class CChartGraph final : public QCPGraph {
    Q_OBJECT

public:
    CChartGraph(QCPAxis* keyAxis, QCPAxis* valueAxis);

    const Chart::CChunkedPoints& points() const { return m_store.points(); }
    // Appends one point (times arrive in ascending order). Returns whether it changes what the page
    // in view shows: the graph is visible and the line to the point crosses the page's times.
    bool addPoint(double time, double value);
    // The line breaks before the next point added (a lost link that was regained): the points on
    // both sides stay, only the stretch between them is not drawn.
    void breakLine();
    // The times of the first points after each break.
    const std::vector<double>& breaks() const { return m_breaks; }
    // Replaces every point, e.g. with those of a file read on a worker thread.
    void setStore(Chart::CSeriesStore store);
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

    Chart::CSeriesStore m_store;
    // What the drawn points were made for, so a replot that changes none of it reuses them.
    Chart::SPageSpan m_drawnPage;
    std::pair<std::size_t, std::size_t> m_drawnRange{0, 0};
    bool m_pointsChanged = true;
    bool m_reduced = false;
    std::vector<Chart::SPoint> m_pagePoints;
    std::vector<double> m_breaks; // ascending
    bool m_breakPending = false;
};

// The graph of a series of the main chart (SetupChartSeries makes them), or null.
CChartGraph* ChartGraph(const QCustomPlot* chart, int series);
// The points of a series of the main chart; an empty series for an index out of range.
const Chart::CChunkedPoints& ChartPoints(const QCustomPlot* chart, int series);
