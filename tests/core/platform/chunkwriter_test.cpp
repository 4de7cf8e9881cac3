/*
 * Checks that WriteChunks puts formatted chunks on a device in index order, reports each one to
 * the callback, and returns false when the callback stops it or the device refuses. CExpected
 * joins the output of the same formatter one chunk at a time and serves as the reference, while
 * FullAfter plays the device that runs out of room.
 */
#include "core/platform/chunkwriter.h"

#include <QBuffer>
#include <QByteArray>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Chunk k holds its number and k letters, so every chunk has a size of its own.
std::size_t FormatChunkNumber(std::size_t chunk, char* buffer) {
    // Chunk 27 is "27:", 27 times the letter b and a line feed, 31 bytes in all. The longest used
    // here is chunk 999 with 3 + 1 + 49 + 1 = 54 bytes, well within the 128 given to WriteChunks.
    const std::string text = std::to_string(chunk) + ':' + std::string(chunk % 50, 'a' + chunk % 26) + '\n';
    std::memcpy(buffer, text.data(), text.size());
    return text.size();
}

QByteArray CExpected(std::size_t chunks) {
    QByteArray all;
    char buffer[128];
    for (std::size_t k = 0; k < chunks; ++k)
        all.append(buffer, static_cast<qsizetype>(FormatChunkNumber(k, buffer)));
    return all;
}

// A device that takes `room` bytes and then refuses, as a full disk does.
class FullAfter final : public QIODevice {
public:
    explicit FullAfter(qint64 room) : m_room(room) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    qint64 taken = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // A write that does not fit is refused whole, so taken cannot pass the room: with room for 10,
    // writes of 3, 4 and 5 bytes leave it at 7.
    qint64 writeData(const char*, qint64 size) override {
        if (taken + size > m_room)
            return -1;
        taken += size;
        return size;
    }

private:
    qint64 m_room;
};

TEST(ChunkWriterTest, WritesTheChunksInOrder) {
    // Zero chunks is a success too: nothing is written and the callback is not called.
    for (const std::size_t chunks :
         {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{1000}}) {
        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        std::size_t reported = 0;
        EXPECT_TRUE(WriteChunks(out, chunks, 128, FormatChunkNumber, [&](std::size_t chunk) {
            // The running count doubles as the expected index, so a skipped, repeated or reordered
            // report fails.
            EXPECT_EQ(chunk, reported);
            ++reported;
            return true;
        }));
        EXPECT_EQ(bytes, CExpected(chunks)) << chunks;
        EXPECT_EQ(reported, chunks);
    }
}

TEST(ChunkWriterTest, AWriteStoppedOrRefusedEndsWithFalse) {
    for (const std::size_t stopAt : {std::size_t{0}, std::size_t{1}, std::size_t{500}}) {
        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        EXPECT_FALSE(WriteChunks(out, 1000, 128, FormatChunkNumber,
                                 [&](std::size_t chunk) { return chunk != stopAt; }));
        // The callback hears of a chunk once it is written, so stopping at chunk 0 still leaves
        // that chunk in the output, hence stopAt + 1.
        EXPECT_EQ(bytes, CExpected(stopAt + 1));
    }
    for (const qint64 room : {qint64{0}, qint64{10}, qint64{5000}}) {
        FullAfter out(room);
        EXPECT_FALSE(WriteChunks(out, 1000, 128, FormatChunkNumber));
        EXPECT_LE(out.taken, room);
    }
}

} // namespace
