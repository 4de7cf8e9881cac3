#include "core/platform/chunkwriter.h"

#include <QIODevice>

#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

bool writeAll(QIODevice& out, const char* data, std::size_t size) {
    return out.write(data, static_cast<qint64>(size)) == static_cast<qint64>(size);
}

// A ring of buffers taken in turn: the helper fills chunk k into buffer k % kCount once the writer
// has emptied it, the writer empties it once the helper has filled it. With several buffers the
// helper runs ahead of the writer, so neither waits for the other to be woken at every chunk (on a
// busy machine a wake-up can take longer than formatting a chunk).
class BufferRing final {
public:
    static constexpr std::size_t kCount = 8;

    explicit BufferRing(std::size_t bytes) {
        for (auto& buffer : m_buffers)
            buffer = std::make_unique_for_overwrite<char[]>(bytes);
    }

    char* data(std::size_t chunk) { return m_buffers[chunk % kCount].get(); }

    // Helper side: waits until the buffer of `chunk` is free; false once the writer gave up.
    bool waitFree(std::size_t chunk) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_stopped || !m_full[chunk % kCount]; });
        return !m_stopped;
    }
    void filled(std::size_t chunk, std::size_t size) {
        {
            const std::lock_guard lock(m_mutex);
            m_size[chunk % kCount] = size;
            m_full[chunk % kCount] = true;
        }
        m_changed.notify_all();
    }

    // Writer side: waits until the buffer of `chunk` is full and gives its size.
    std::size_t waitFull(std::size_t chunk) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_full[chunk % kCount]; });
        return m_size[chunk % kCount];
    }
    void emptied(std::size_t chunk) {
        {
            const std::lock_guard lock(m_mutex);
            m_full[chunk % kCount] = false;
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
    std::array<std::unique_ptr<char[]>, kCount> m_buffers;
    std::array<std::size_t, kCount> m_size{};
    std::array<bool, kCount> m_full{};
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
    BufferRing buffers(maxChunkBytes);
    std::thread helper;
    try {
        helper = std::thread([&] {
            for (std::size_t k = 0; k < chunks && buffers.waitFree(k); ++k)
                buffers.filled(k, format(k, buffers.data(k)));
        });
    } catch (const std::system_error&) {
        // No thread to be had (a process at its limit): the same bytes, one step after the other.
        return writeOneByOne(out, chunks, maxChunkBytes, format, written);
    }
    bool ok = true;
    for (std::size_t k = 0; k < chunks && ok; ++k) {
        const std::size_t size = buffers.waitFull(k);
        ok = writeAll(out, buffers.data(k), size);
        buffers.emptied(k);
        ok = ok && (!written || written(k));
    }
    buffers.stop();
    helper.join();
    return ok;
}
