#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/chart/seriespoints.h"

// Level-of-detail of one series' values for drawing a long stretch of it: for every block of 16
// points, of 256, of 4096 and so on, the smallest and the largest value and where they are. Built as
// points are appended (constant amortised time per point: a block is summed up once, when its last
// point arrives), it answers "smallest and largest value among points [begin, end)" by looking at
// no more than 30 entries per level, so a whole experiment of ten million points is reduced to the
// extremes of each pixel column in well under a millisecond.
namespace Chart {

struct SExtremes {
    std::size_t minAt = 0;
    std::size_t maxAt = 0;
};

class CMinMaxPyramid final {
public:
    static constexpr std::size_t kFanOut = 16;

    // The next point's value; points are added in order, the first one being index 0.
    void append(double value);
    // Appends the values of points [size(), points.size()) of `points`: the same as appending them
    // one by one, a block of kFanOut at a time.
    void appendFrom(const CChunkedPoints& points);
    void clear();
    std::size_t size() const { return m_count; }

    // Where the smallest and the largest value among points [begin, end) of `points` lie; points must
    // be the series this pyramid was built from, begin < end <= size(). Values that compare with
    // nothing (NaN) are never chosen; a range of nothing else answers `begin`.
    SExtremes extremes(const CChunkedPoints& points, std::size_t begin, std::size_t end) const;

private:
    struct Node {
        double min;
        double max;
        std::uint64_t minAt;
        std::uint64_t maxAt;
    };
    struct Running;
    void complete(std::size_t level);

    // m_levels[l] holds the blocks of kFanOut^(l+1) points, only complete ones.
    std::vector<std::vector<Node>> m_levels;
    Node m_open{}; // the block the next points fall into
    std::size_t m_count = 0;
};

} // namespace Chart
