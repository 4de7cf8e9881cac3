#include "core/chart/seriesstore.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Chart {

namespace {
// Up to this many points per pixel column are drawn as they are.
constexpr std::size_t kPointsPerColumnDrawnWhole = 4;
} // namespace

CSeriesStore::CSeriesStore(CChunkedPoints points) : m_points(std::move(points)) {
    m_pyramid.appendFrom(m_points);
}

void CSeriesStore::clear() {
    m_points.clear();
    m_pyramid.clear();
}

std::pair<std::size_t, std::size_t> CSeriesStore::pageRange(double lower, double upper) const {
    const std::size_t n = m_points.size();
    std::size_t first = m_points.lowerBound(lower);
    // The first point after the page: the first whose time is above its upper end.
    std::size_t end = m_points.lowerBoundFrom(first, std::nextafter(upper, HUGE_VAL));
    if (first > 0)
        --first;
    if (end < n)
        ++end;
    return {first, end};
}

void CSeriesStore::addColumn(std::size_t begin, std::size_t end, std::vector<SPoint>& out) const {
    if (end - begin <= kPointsPerColumnDrawnWhole) {
        for (std::size_t i = begin; i < end; ++i)
            out.push_back(m_points.point(i));
        return;
    }
    const SExtremes extremes = m_pyramid.extremes(m_points, begin, end);
    std::array<std::size_t, 4> picked{begin, extremes.minAt, extremes.maxAt, end - 1};
    std::sort(picked.begin(), picked.end());
    for (std::size_t k = 0; k < picked.size(); ++k)
        if (k == 0 || picked[k] != picked[k - 1])
            out.push_back(m_points.point(picked[k]));
}

bool CSeriesStore::pagePoints(const SPageSpan& page, std::vector<SPoint>& out) const {
    out.clear();
    if (m_points.empty() || page.columns <= 0 || !(page.upper > page.lower))
        return false;
    const auto [first, end] = pageRange(page.lower, page.upper);
    const std::size_t count = end - first;
    const auto columns = static_cast<std::size_t>(page.columns);
    if (count <= kPointsPerColumnDrawnWhole * columns) {
        out.reserve(count);
        for (std::size_t i = first; i < end; ++i)
            out.push_back(m_points.point(i));
        return false;
    }
    out.reserve(4 * columns + 8);
    const double width = (page.upper - page.lower) / static_cast<double>(page.columns);
    const double lastColumn = static_cast<double>(page.columns);
    const auto columnOf = [&](double t) { return std::floor((t - page.lower) / width + 0.5); };
    std::size_t i = first;
    while (i < end) {
        const double column = columnOf(m_points.time(i));
        std::size_t next = end;
        if (!(column >= 0)) {
            // Before the page (or a time that compares with nothing): up to the page's start.
            next = m_points.firstNotFrom(i, [&](double t) { return !(columnOf(t) >= 0); });
        } else if (column <= lastColumn) {
            // The column's points are those whose times the same formula puts there.
            next = m_points.firstNotFrom(i, [&](double t) { return columnOf(t) <= column; });
        }
        // Every column takes at least its first point, whatever rounding or disorder of times says.
        next = std::clamp(next, i + 1, end);
        addColumn(i, next, out);
        i = next;
    }
    return true;
}

} // namespace Chart
