/*
 * Keeps levels of block summaries over a series and finds the extremes of an index range from
 * them. Points come in singly through append() or in bulk through appendFrom(); both push each
 * finished block of 16 to level 0, and complete() carries full groups upward. extremes() reads
 * single points at the ragged ends and summaries in between; the values are not stored here, so it
 * takes the series again.
 */
#include "core/chart/minmaxpyramid.h"

#include <algorithm>
#include <limits>
#include <span>

namespace Chart {

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
}

// The extremes found so far while answering a query.
struct CMinMaxPyramid::Running {
    double min = kInf;
    double max = -kInf;
    std::size_t minAt;
    std::size_t maxAt;

    explicit Running(std::size_t start) : minAt(start), maxAt(start) {}

    void take(double value, std::size_t at) {
        // An equal value does not replace the kept one, so the first visited wins; extremes()
        // visits the right-hand end before the middle, so that need not be the leftmost.
        if (value < min) {
            min = value;
            minAt = at;
        }
        if (value > max) {
            max = value;
            maxAt = at;
        }
    }
    void take(const Node& node) {
        if (node.min < min) {
            min = node.min;
            minAt = static_cast<std::size_t>(node.minAt);
        }
        if (node.max > max) {
            max = node.max;
            maxAt = static_cast<std::size_t>(node.maxAt);
        }
    }
};

void CMinMaxPyramid::append(double value) {
    const std::size_t at = m_count;
    if (at % kFanOut == 0)
        m_open = {kInf, -kInf, at, at};
    if (value < m_open.min) {
        m_open.min = value;
        m_open.minAt = at;
    }
    if (value > m_open.max) {
        m_open.max = value;
        m_open.maxAt = at;
    }
    ++m_count;
    if (m_count % kFanOut != 0)
        return;
    if (m_levels.empty())
        m_levels.emplace_back();
    m_levels[0].push_back(m_open);
    complete(0);
}

void CMinMaxPyramid::appendFrom(const CChunkedPoints& points) {
    const std::size_t size = points.size();
    // Fills up a block left open so that the bulk loop starts on a multiple of 16: from 20 points,
    // twelve go in singly to reach 32.
    while (m_count < size && m_count % kFanOut != 0)
        append(points.value(m_count));
    if (size - m_count >= kFanOut) {
        if (m_levels.empty())
            m_levels.emplace_back();
        m_levels[0].reserve(size / kFanOut);
    }
    // Whole blocks: a chunk of the series holds a whole number of them.
    while (size - m_count >= kFanOut) {
        const std::span<const double> run = points.valueRun(m_count);
        for (std::size_t b = 0; b + kFanOut <= run.size(); b += kFanOut) {
            const std::size_t at = m_count;
            Node node{kInf, -kInf, at, at};
            for (std::size_t k = 0; k < kFanOut; ++k) {
                const double value = run[b + k];
                if (value < node.min) {
                    node.min = value;
                    node.minAt = at + k;
                }
                if (value > node.max) {
                    node.max = value;
                    node.maxAt = at + k;
                }
            }
            m_open = node;
            m_count += kFanOut;
            m_levels[0].push_back(node);
            complete(0);
        }
        if (run.size() % kFanOut != 0)
            break; // the last, partly filled run
    }
    while (m_count < size)
        append(points.value(m_count));
}

// A block of `level` was just added; when it completes a block of the level above, that is summed up.
void CMinMaxPyramid::complete(std::size_t level) {
    // The 16th block on level 0 adds one on level 1, and the 256th carries on to level 2; a level
    // just created holds one block, which ends the loop.
    while (m_levels[level].size() % kFanOut == 0) {
        const std::vector<Node>& below = m_levels[level];
        const std::size_t first = below.size() - kFanOut;
        Node up{kInf, -kInf, below[first].minAt, below[first].maxAt};
        for (std::size_t k = first; k < below.size(); ++k) {
            if (below[k].min < up.min) {
                up.min = below[k].min;
                up.minAt = below[k].minAt;
            }
            if (below[k].max > up.max) {
                up.max = below[k].max;
                up.maxAt = below[k].maxAt;
            }
        }
        // Growing m_levels may move the vectors it holds and leave `below` dangling, so this comes
        // after the last read through it.
        if (m_levels.size() == level + 1)
            m_levels.emplace_back();
        m_levels[level + 1].push_back(up);
        ++level;
    }
}

void CMinMaxPyramid::clear() {
    // m_open may keep old values, because append() resets it at index 0.
    m_levels.clear();
    m_count = 0;
}

SExtremes CMinMaxPyramid::extremes(const CChunkedPoints& points, std::size_t begin, std::size_t end) const {
    Running found(begin);
    std::size_t a = begin;
    std::size_t b = std::min({end, m_count, points.size()});
    // Single points up to the first and from the last whole block, then whole blocks level by level:
    // every block fully inside [a, b) lies before the last point added, so it is complete.
    while (a < b && a % kFanOut != 0) {
        found.take(points.value(a), a);
        ++a;
    }
    while (b > a && b % kFanOut != 0) {
        --b;
        found.take(points.value(b), b);
    }
    // For [10, 600) of 600 points the loops above read 10 to 15 and 599 down to 592; level 0 then
    // gives blocks 1 to 15 and 36 down to 32, and level 1 gives block 1, points 256 to 511.
    a /= kFanOut;
    b /= kFanOut;
    for (std::size_t level = 0; a < b && level < m_levels.size(); ++level) {
        const std::vector<Node>& nodes = m_levels[level];
        // The top level holds fewer than 16 blocks, as a 16th would have created the next level,
        // so a plain scan stays short.
        if (level + 1 == m_levels.size()) {
            for (std::size_t k = a; k < b && k < nodes.size(); ++k)
                found.take(nodes[k]);
            break;
        }
        while (a < b && a % kFanOut != 0)
            found.take(nodes[a++]);
        while (b > a && b % kFanOut != 0)
            found.take(nodes[--b]);
        a /= kFanOut;
        b /= kFanOut;
    }
    return {found.minAt, found.maxAt};
}

} // namespace Chart
