#pragma once

#include <cstddef>
#include <vector>

#include "core/chart/minmaxpyramid.h"
#include "core/chart/seriespoints.h"

// One chart series as the chart keeps it: its points and their level-of-detail, which together give
// what a page of the chart has to draw.
namespace Chart {

// The part of a series one page draws: `columns` pixel columns across the times [lower, upper].
// A point is drawn in the column its position rounds to, so column c holds the times whose
// position (t - lower) / (upper - lower) * columns lies in [c - 0.5, c + 0.5); there are
// columns + 1 of them, the first and last half outside the page.
struct SPageSpan {
    double lower = 0;
    double upper = 0;
    int columns = 0;
    bool operator==(const SPageSpan&) const = default;
};

class CSeriesStore final {
public:
    CSeriesStore() = default;
    // Takes points made elsewhere (a file read on a worker) and builds their level-of-detail.
    explicit CSeriesStore(CChunkedPoints points);

    void append(double time, double value) {
        m_points.append(time, value);
        m_pyramid.append(value);
    }
    void clear();

    const CChunkedPoints& points() const { return m_points; }
    // Where the smallest and largest value among points [begin, end) lie; begin < end <= size.
    SExtremes extremes(std::size_t begin, std::size_t end) const {
        return m_pyramid.extremes(m_points, begin, end);
    }

    // Indices [first, end) of the points a page draws: those within its times and one on either side,
    // so the line runs on to the edges.
    std::pair<std::size_t, std::size_t> pageRange(double lower, double upper) const;

    // What a page draws, indistinguishable from drawing each of its points: the points themselves
    // while there are a few per pixel column; beyond that, for each column its first, lowest, highest
    // and last point in time order (the line through them covers the same pixels as the line through
    // every point of the column, and joins the neighbouring columns as that one does). At most about
    // four points per column, whatever the number of points in view. Returns whether the points
    // were reduced so.
    bool pagePoints(const SPageSpan& page, std::vector<SPoint>& out) const;

private:
    void addColumn(std::size_t begin, std::size_t end, std::vector<SPoint>& out) const;

    CChunkedPoints m_points;
    CMinMaxPyramid m_pyramid;
};

} // namespace Chart
