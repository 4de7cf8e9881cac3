#pragma once

#include "senslink/wire/crc16.h"
#include "senslink/wire/frames.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace senslink::wire {

// One frame the decoder has accepted: known length and correct CRC. payload points into the decoder's
// buffer and is valid only during the sink call.
struct SRawFrame {
    std::uint8_t type;
    std::uint8_t seq;
    const std::uint8_t* payload;
    std::size_t size;
};

struct SDecoderCounters {
    std::uint64_t goodFrames = 0;
    std::uint64_t badFrames = 0;    // runs of bytes that did not form a frame (one per loss of sync)
    std::uint64_t skippedBytes = 0; // bytes thrown away while searching for a frame
};

// Cuts a byte stream into frames. A candidate that fails (unknown type, wrong length, wrong CRC) costs one
// byte: the search resumes right after its first sync byte, so a frame hidden behind garbage or behind a
// false sync inside garbage is still found, and the first intact frame after a disturbance is delivered.
class CFrameDecoder final {
public:
    // Feeds any number of bytes; calls sink(const SRawFrame&) for each frame completed by them.
    template <class Sink>
    void feed(const std::uint8_t* data, std::size_t size, Sink&& sink) {
        while (size > 0) {
            const std::size_t take = std::min(size, kChunk);
            std::memcpy(m_buf.data() + m_size, data, take);
            m_size += take;
            data += take;
            size -= take;
            const std::size_t used = scan(sink);
            m_size -= used;
            if (m_size > 0 && used > 0)
                std::memmove(m_buf.data(), m_buf.data() + used, m_size);
        }
    }

    // Forgets a partial frame (after the line was reopened or flushed).
    void reset() {
        m_size = 0;
        m_lost = false;
    }

    const SDecoderCounters& counters() const { return m_counters; }
    std::size_t pendingBytes() const { return m_size; }

private:
    static constexpr std::size_t kChunk = 4096;

    void skip(std::size_t count) {
        m_counters.skippedBytes += count;
        if (!m_lost) {
            ++m_counters.badFrames;
            m_lost = true;
        }
    }

    template <class Sink>
    std::size_t scan(Sink& sink) {
        const std::uint8_t* buf = m_buf.data();
        const std::size_t n = m_size;
        std::size_t i = 0;
        while (n - i >= kHeaderSize) {
            if (buf[i] != kSync0 || buf[i + 1] != kSync1) {
                const void* next = std::memchr(buf + i + 1, kSync0, n - i - 1);
                const std::size_t to =
                    next ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(next) - buf) : n;
                skip(to - i);
                i = to;
                continue;
            }
            const std::uint8_t type = buf[i + 2];
            const std::size_t len = buf[i + 4];
            const int expected = PayloadSize(type);
            // Only the known types with their own lengths: a false sync inside garbage that claimed a long
            // unknown frame would otherwise hold back the real frames behind it.
            if (expected < 0 || len != static_cast<std::size_t>(expected)) {
                skip(1);
                ++i;
                continue;
            }
            const std::size_t total = kHeaderSize + len + kTrailerSize;
            if (n - i < total)
                break;
            const std::uint16_t crc = Crc16(buf + i + 2, 3 + len);
            const std::uint16_t sent = static_cast<std::uint16_t>(buf[i + kHeaderSize + len] |
                                                                  (buf[i + kHeaderSize + len + 1] << 8));
            if (crc != sent) {
                skip(1);
                ++i;
                continue;
            }
            ++m_counters.goodFrames;
            m_lost = false;
            sink(SRawFrame{type, buf[i + 3], buf + i + kHeaderSize, len});
            i += total;
        }
        return i;
    }

    std::array<std::uint8_t, kChunk + kMaxFrameSize> m_buf{};
    std::size_t m_size = 0;
    bool m_lost = false;
    SDecoderCounters m_counters;
};

} // namespace senslink::wire
