#include "core/chart/seriespoints.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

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

void CChunkedPoints::appendPairs(std::span<const float> pairs) {
    const std::size_t count = pairs.size() / 2;
    const std::size_t room = (kChunkPoints - (m_size & kMask)) & kMask; // in the open chunk
    const std::size_t newChunks = count > room ? (count - room + kChunkPoints - 1) / kChunkPoints : 0;
    // Every allocation first, so that a failure leaves the series as it was.
    m_chunks.reserve(m_chunks.size() + newChunks);
    std::vector<std::shared_ptr<Chunk>> chunks;
    chunks.reserve(newChunks);
    // Below a few huge pages a run takes its chunks one by one: a small file should not hold
    // whole huge pages.
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    const std::size_t bytes = newChunks * sizeof(Chunk);
    if (bytes >= 2 * kHugePage) {
        const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        void* memory = std::aligned_alloc(kHugePage, rounded);
        if (!memory)
            throw std::bad_alloc();
#ifdef __linux__
        ::madvise(memory, rounded, MADV_HUGEPAGE); // only advice
#endif
        // One block for all the new chunks, freed when the last of them goes (copies share them).
        const std::shared_ptr<Chunk> block(static_cast<Chunk*>(memory), [](Chunk* p) { std::free(p); });
        for (std::size_t k = 0; k < newChunks; ++k)
            chunks.push_back(std::shared_ptr<Chunk>(block, block.get() + k));
    } else {
        for (std::size_t k = 0; k < newChunks; ++k)
            chunks.push_back(std::shared_ptr<Chunk>(new Chunk));
    }
    for (std::shared_ptr<Chunk>& chunk : chunks)
        m_chunks.push_back(std::move(chunk)); // into the room reserved: cannot throw
    const float* from = pairs.data();
    for (std::size_t left = count; left > 0;) {
        const std::size_t at = m_size & kMask;
        Chunk& into = *m_chunks[m_size >> kChunkShift];
        const std::size_t n = std::min(left, kChunkPoints - at);
        for (std::size_t k = 0; k < n; ++k) {
            into.time[at + k] = static_cast<double>(from[2 * k]);
            into.value[at + k] = static_cast<double>(from[2 * k + 1]);
        }
        from += 2 * n;
        m_size += n;
        left -= n;
    }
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
