#include "core/chart/seriespoints.h"

#include <algorithm>
#include <cstring>

namespace Chart {

CChunkedPoints::CChunkedPoints(const CChunkedPoints& other) : m_chunks(other.m_chunks), m_size(other.m_size) {
    const std::size_t filled = m_size & kMask;
    if (filled == 0)
        return;
    // The last chunk is still being written by the other series: this copy takes its own.
    auto own = std::shared_ptr<Chunk>(new Chunk);
    const Chunk& theirs = *m_chunks.back();
    std::memcpy(own->time, theirs.time, filled * sizeof(double));
    std::memcpy(own->value, theirs.value, filled * sizeof(double));
    m_chunks.back() = std::move(own);
}

CChunkedPoints& CChunkedPoints::operator=(const CChunkedPoints& other) {
    if (this != &other)
        *this = CChunkedPoints(other);
    return *this;
}

void CChunkedPoints::append(double time, double value) {
    const std::size_t at = m_size & kMask;
    if (at == 0)
        m_chunks.push_back(std::shared_ptr<Chunk>(new Chunk)); // left uninitialised: written as it fills
    Chunk& last = *m_chunks.back();
    last.time[at] = time;
    last.value[at] = value;
    ++m_size;
}

void CChunkedPoints::clear() {
    m_chunks.clear();
    m_size = 0;
}

std::size_t CChunkedPoints::lowerBound(double time) const {
    std::size_t lo = 0;
    std::size_t hi = m_size;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (this->time(mid) < time)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

} // namespace Chart
