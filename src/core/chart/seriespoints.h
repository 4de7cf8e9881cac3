#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

// The points of one chart series: times and values in the order they were added (readings arrive
// in time order), kept in fixed-size chunks.
//
// A chunk that is full is never written again, so copies share it: copying a series costs one
// pointer per chunk plus the points of the last, partly filled chunk, which each copy keeps for
// itself. A save or export takes such a copy on the user-interface thread in microseconds and
// reads it on a worker while the chart goes on appending to the original; neither side ever copies
// the experiment.
namespace Chart {

struct SPoint {
    double time = 0;
    double value = 0;
    bool operator==(const SPoint&) const = default;
};

class CChunkedPoints final {
public:
    static constexpr std::size_t kChunkShift = 12;
    static constexpr std::size_t kChunkPoints = std::size_t{1} << kChunkShift; // 64 KiB per chunk

    CChunkedPoints() = default;
    CChunkedPoints(const CChunkedPoints& other);
    CChunkedPoints& operator=(const CChunkedPoints& other);
    CChunkedPoints(CChunkedPoints&&) noexcept = default;
    CChunkedPoints& operator=(CChunkedPoints&&) noexcept = default;
    ~CChunkedPoints() = default;

    // Throws std::bad_alloc when a new chunk cannot be had; the series is then unchanged.
    void append(double time, double value);
    // Appends time, value, time, value ... (a data file's layout), widened to 64 bits: the same
    // points as appending them one by one. A long run takes its chunks at once, in memory that asks
    // for huge pages, so filling them costs one page fault per 2 MiB instead of one per 4 KiB.
    // Throws std::bad_alloc when the chunks cannot be had; the series is then unchanged.
    void appendPairs(std::span<const float> timeValuePairs);
    void clear();

    // The values of points [i, i + n) that lie side by side in memory, n >= 1; i < size().
    std::span<const double> valueRun(std::size_t i) const {
        const std::size_t left = kChunkPoints - (i & kMask);
        return {&chunk(i).value[i & kMask], left < m_size - i ? left : m_size - i};
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    double time(std::size_t i) const { return chunk(i).time[i & kMask]; }
    double value(std::size_t i) const { return chunk(i).value[i & kMask]; }
    SPoint point(std::size_t i) const { return {time(i), value(i)}; }
    SPoint front() const { return point(0); }
    SPoint back() const { return point(m_size - 1); }

    // The first index whose time is not less than `time` (size() when there is none). The times
    // must be in ascending order for a meaningful answer; on any order the result stays in
    // [0, size()].
    std::size_t lowerBound(double time) const;
    // The same, searching forward from `from` by doubling steps: cheap when the answer is near.
    // The same, searching forward from `from`: cheap when the answer is near it.
    std::size_t lowerBoundFrom(std::size_t from, double time) const {
        const std::size_t start = from < m_size ? from : m_size;
        if (start > 0 && !(this->time(start - 1) < time))
            return lowerBound(time); // the answer lies behind the start
        return firstNotFrom(start, [time](double t) { return t < time; });
    }
    // The first index at or after `from` whose time is not `before` (a predicate that holds for a
    // leading run of the times), searching forward by doubling steps: cheap when the answer is near.
    template <class Before>
    std::size_t firstNotFrom(std::size_t from, Before before) const;

private:
    static constexpr std::size_t kMask = kChunkPoints - 1;
    struct Chunk {
        double time[kChunkPoints];
        double value[kChunkPoints];
    };
    const Chunk& chunk(std::size_t i) const { return *m_chunks[i >> kChunkShift]; }

    // Every chunk but the last is full and shared read-only with the copies; the last one, when it
    // is not full, belongs to this series alone.
    std::vector<std::shared_ptr<Chunk>> m_chunks;
    std::size_t m_size = 0;
};

template <class Before>
std::size_t CChunkedPoints::firstNotFrom(std::size_t from, Before before) const {
    std::size_t lo = from < m_size ? from : m_size;
    // Gallop: after each step every index below lo is before, and the answer is at most hi.
    std::size_t step = 1;
    std::size_t hi = lo;
    while (hi < m_size && before(time(hi))) {
        lo = hi + 1;
        hi = lo + step - 1;
        step *= 2;
    }
    if (hi > m_size)
        hi = m_size;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (before(time(mid)))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

} // namespace Chart
