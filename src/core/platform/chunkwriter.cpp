#include "core/platform/chunkwriter.h"

#include <QIODevice>

#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace {

bool writeAll(QIODevice& out, const char* data, std::size_t size) {
    return out.write(data, static_cast<qint64>(size)) == static_cast<qint64>(size);
}

// A ring of buffers: chunk k is formatted into buffer k % kCount, by whichever thread claims it
// first, once chunk k - kCount has been written. The helper claims chunks ahead of the writer; the
// writer, when the chunk it needs next is not yet claimed, formats it itself instead of waiting for
// the helper to be woken (on a busy machine a wake-up can take longer than formatting a chunk). So
// the write never costs more than formatting and writing one after the other, and about the longer
// of the two when the helper keeps up.
class BufferRing final {
public:
    static constexpr std::size_t kCount = 8;

    BufferRing(std::size_t chunks, std::size_t bytes) : m_chunks(chunks) {
        for (auto& buffer : m_buffers)
            buffer = std::make_unique_for_overwrite<char[]>(bytes);
    }

    char* data(std::size_t chunk) { return m_buffers[chunk % kCount].get(); }

    // Helper side: the next chunk to format, once its buffer is free; nothing when all are claimed
    // or the writer gave up.
    std::optional<std::size_t> claimAhead() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock,
                       [&] { return m_stopped || m_claimed >= m_chunks || m_claimed < m_written + kCount; });
        if (m_stopped || m_claimed >= m_chunks)
            return std::nullopt;
        return m_claimed++;
    }
    void filled(std::size_t chunk, std::size_t size) {
        {
            const std::lock_guard lock(m_mutex);
            m_size[chunk % kCount] = size;
            m_full[chunk % kCount] = true;
        }
        m_changed.notify_all();
    }

    // Writer side: whether the writer is to format `chunk` itself (nobody claimed it yet); otherwise
    // waits until the helper has filled it.
    bool claimOrWait(std::size_t chunk) {
        std::unique_lock lock(m_mutex);
        if (m_claimed == chunk) {
            ++m_claimed;
            return true;
        }
        m_changed.wait(lock, [&] { return m_full[chunk % kCount]; });
        return false;
    }
    std::size_t size(std::size_t chunk) {
        const std::lock_guard lock(m_mutex);
        return m_size[chunk % kCount];
    }
    void written(std::size_t chunk) {
        {
            const std::lock_guard lock(m_mutex);
            m_full[chunk % kCount] = false;
            m_written = chunk + 1;
        }
        m_changed.notify_all();
    }
    void stop() {
        {
            const std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_changed.notify_all();
    }

private:
    const std::size_t m_chunks;
    std::array<std::unique_ptr<char[]>, kCount> m_buffers;
    std::array<std::size_t, kCount> m_size{};
    std::array<bool, kCount> m_full{};
    std::size_t m_claimed = 0; // chunks below this are being formatted or are done
    std::size_t m_written = 0; // chunks below this are written; their buffers are free
    bool m_stopped = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

} // namespace

namespace {

bool writeOneByOne(QIODevice& out, std::size_t chunks, std::size_t maxChunkBytes, const FormatChunk& format,
                   const ChunkWritten& written) {
    const auto buffer = std::make_unique_for_overwrite<char[]>(maxChunkBytes);
    for (std::size_t k = 0; k < chunks; ++k) {
        if (!writeAll(out, buffer.get(), format(k, buffer.get())) || (written && !written(k)))
            return false;
    }
    return true;
}

} // namespace

bool WriteChunks(QIODevice& out, std::size_t chunks, std::size_t maxChunkBytes, const FormatChunk& format,
                 const ChunkWritten& written) {
    if (chunks < 2)
        return writeOneByOne(out, chunks, maxChunkBytes, format, written);
    BufferRing buffers(chunks, maxChunkBytes);
    std::thread helper;
    try {
        helper = std::thread([&] {
            while (const std::optional<std::size_t> chunk = buffers.claimAhead())
                buffers.filled(*chunk, format(*chunk, buffers.data(*chunk)));
        });
    } catch (const std::system_error&) {
        // No thread to be had (a process at its limit): the same bytes, one step after the other.
        return writeOneByOne(out, chunks, maxChunkBytes, format, written);
    }
    bool ok = true;
    for (std::size_t k = 0; k < chunks && ok; ++k) {
        const std::size_t size = buffers.claimOrWait(k) ? format(k, buffers.data(k)) : buffers.size(k);
        ok = writeAll(out, buffers.data(k), size);
        buffers.written(k);
        ok = ok && (!written || written(k));
    }
    buffers.stop();
    helper.join();
    return ok;
}
