/*
 * Checks the CRC, the frame encoders and parsers, and the stream decoder against each other and
 * against fixed numbers. SampleFrame derives its torque values from the sequence number, so
 * DecodeSeqs can rebuild what a decoded frame should hold from its seq alone, and the stream tests
 * need to compare only lists of seqs. The decoder carries unfinished frames and counters from one
 * feed to the next, so each stream gets a new CFrameDecoder.
 */
#include "senslink/wire/crc16.h"
#include "senslink/wire/decoder.h"
#include "senslink/wire/frames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace senslink::wire;

namespace {

// The torque ramp shifts with seq, so frames with different seqs differ in every sample: seq 7
// starts -2993, -1993, -993, while seq 8 starts -2992, -1992, -992.
SDataFrame SampleFrame(std::uint8_t seq) {
    SDataFrame frame;
    frame.seq = seq;
    frame.temperature = 51;
    frame.pulses = 0b10110001;
    for (int i = 0; i < kSamplesPerFrame; ++i)
        frame.torque[i] = static_cast<std::int16_t>(1000 * i - 3000 + seq);
    return frame;
}

std::vector<std::uint8_t> Bytes(const SDataFrame& frame) {
    std::uint8_t buf[kMaxFrameSize];
    const std::size_t n = Encode(frame, buf);
    return {buf, buf + n};
}

// Feeds a stream in pieces of the given size; returns the seqs of the data frames decoded.
std::vector<int> DecodeSeqs(const std::vector<std::uint8_t>& stream, std::size_t piece,
                            CFrameDecoder& decoder) {
    std::vector<int> seqs;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        // The last piece may be shorter: 25 bytes in pieces of 7 are fed as 7, 7, 7 and 4.
        const std::size_t n = std::min(piece, stream.size() - at);
        decoder.feed(stream.data() + at, n, [&](const SRawFrame& f) {
            if (f.type == static_cast<std::uint8_t>(FrameType::Data)) {
                const SDataFrame d = ParseData(f.seq, f.payload);
                // A mismatch is reported without ending the run, and the seq is still recorded, so
                // the caller's list shows which frames arrived even when their contents differ.
                EXPECT_EQ(std::memcmp(d.torque, SampleFrame(f.seq).torque, sizeof d.torque), 0);
                seqs.push_back(f.seq);
            }
        });
    }
    return seqs;
}

} // namespace

TEST(Crc16, MatchesTheCcittFalseCheckValue) {
    // The length 9 passed below leaves out the string's terminating zero.
    const char* check = "123456789";
    EXPECT_EQ(Crc16(reinterpret_cast<const std::uint8_t*>(check), 9), 0x29B1);
}

TEST(Frames, DataFrameTakesTwentyFiveBytesAndRoundTrips) {
    const SDataFrame in = SampleFrame(7);
    const auto bytes = Bytes(in);
    ASSERT_EQ(bytes.size(), 25u);
    EXPECT_EQ(bytes[0], kSync0);
    EXPECT_EQ(bytes[1], kSync1);
    // Parses straight from the encoded bytes, without the decoder, so this pins the layout itself:
    // seq is the fourth byte and the payload follows the header.
    const SDataFrame out = ParseData(bytes[3], bytes.data() + kHeaderSize);
    EXPECT_EQ(out.seq, 7);
    EXPECT_EQ(out.temperature, 51);
    EXPECT_EQ(out.pulses, in.pulses);
    EXPECT_EQ(std::memcmp(out.torque, in.torque, sizeof in.torque), 0);
}

TEST(Frames, StatusAckAndCommandsRoundTripThroughTheDecoder) {
    // Room for four frames of the largest size; each Encode appends at buf + n and returns the
    // bytes it wrote.
    std::uint8_t buf[4 * kMaxFrameSize];
    std::size_t n = 0;
    SStatusFrame status;
    status.seq = 3;
    status.sensorId = 12345;
    status.speedMilliRpm = 1499999;
    status.gateMs = 2000;
    status.toothCount = 60;
    status.flags = StatusStreaming | StatusSpeedValid;
    status.firmware = 2;
    n += Encode(status, buf + n);
    // The ack's own seq is 4 and the command it answers is 9, so a parser that mixed up the two
    // would be noticed.
    n += Encode(SAckFrame{4, static_cast<std::uint8_t>(FrameType::SetGate), 9, AckResult::BadParameter},
                buf + n);
    n += Encode(SCommandFrame{5, FrameType::SetGate, 16000}, buf + n);
    n += Encode(SCommandFrame{6, FrameType::Start, 0}, buf + n);

    std::vector<std::uint8_t> types;
    CFrameDecoder decoder;
    decoder.feed(buf, n, [&](const SRawFrame& f) {
        types.push_back(f.type);
        if (f.type == static_cast<std::uint8_t>(FrameType::Status)) {
            const SStatusFrame s = ParseStatus(f.seq, f.payload);
            EXPECT_EQ(s.sensorId, 12345u);
            EXPECT_EQ(s.speedMilliRpm, 1499999u);
            EXPECT_EQ(s.gateMs, 2000u);
            EXPECT_EQ(s.toothCount, 60);
            EXPECT_EQ(s.flags, StatusStreaming | StatusSpeedValid);
        } else if (f.type == static_cast<std::uint8_t>(FrameType::Ack)) {
            const SAckFrame a = ParseAck(f.seq, f.payload);
            EXPECT_EQ(a.commandSeq, 9);
            EXPECT_EQ(a.result, AckResult::BadParameter);
        } else if (f.type == static_cast<std::uint8_t>(FrameType::SetGate)) {
            EXPECT_EQ(ParseCommand(f.type, f.seq, f.payload).gateMs, 16000u);
        }
    });
    // Besides the order, this proves that all four frames arrived; the checks in the callback
    // would silently not run for a frame that was lost.
    EXPECT_EQ(types, (std::vector<std::uint8_t>{0x02, 0x03, 0x83, 0x81}));
    EXPECT_EQ(decoder.counters().badFrames, 0u);
}

TEST(CFrameDecoder, FramesSplitAcrossAnyChunkSizeAreAllDelivered) {
    std::vector<std::uint8_t> stream;
    std::vector<int> expected;
    // More than 256 frames, so that seq wraps: frame 255 carries 255 and frame 256 carries 0,
    // which is why the expected value is masked.
    for (int seq = 0; seq < 300; ++seq) {
        const auto b = Bytes(SampleFrame(static_cast<std::uint8_t>(seq)));
        stream.insert(stream.end(), b.begin(), b.end());
        expected.push_back(seq & 0xFF);
    }
    // 24, 25 and 26 lie around the frame size, so cuts drift by a byte per frame or fall exactly
    // between frames; 10000 exceeds the 7500 bytes of the stream and delivers it in one feed.
    for (std::size_t piece : {1u, 2u, 7u, 24u, 25u, 26u, 1000u, 10000u}) {
        CFrameDecoder decoder;
        EXPECT_EQ(DecodeSeqs(stream, piece, decoder), expected) << "piece " << piece;
        EXPECT_EQ(decoder.counters().badFrames, 0u);
        EXPECT_EQ(decoder.pendingBytes(), 0u);
    }
}

TEST(CFrameDecoder, IncompleteFrameWaitsForItsLastByte) {
    const auto b = Bytes(SampleFrame(1));
    CFrameDecoder decoder;
    int frames = 0;
    decoder.feed(b.data(), b.size() - 1, [&](const SRawFrame&) { ++frames; });
    EXPECT_EQ(frames, 0);
    decoder.feed(b.data() + b.size() - 1, 1, [&](const SRawFrame&) { ++frames; });
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(decoder.counters().badFrames, 0u);
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
struct Disturbance {
    const char* name;
    std::vector<std::uint8_t> garbage;
};

class FrameDecoderResync : public ::testing::TestWithParam<Disturbance> {};

TEST_P(FrameDecoderResync, TheFirstIntactFrameAfterGarbageIsDelivered) {
    std::vector<std::uint8_t> stream;
    auto add = [&](int seq) {
        const auto b = Bytes(SampleFrame(static_cast<std::uint8_t>(seq)));
        stream.insert(stream.end(), b.begin(), b.end());
    };
    add(0);
    stream.insert(stream.end(), GetParam().garbage.begin(), GetParam().garbage.end());
    add(1);
    add(2);
    CFrameDecoder decoder;
    // Pieces of 5 bytes spread garbage and frames over several feeds, so resynchronising has to
    // work across calls.
    EXPECT_EQ(DecodeSeqs(stream, 5, decoder), (std::vector<int>{0, 1, 2}));
    // One run of garbage counts as one bad frame, whether it is the single byte of lone_sync or
    // the nine bytes of truncated_frame.
    EXPECT_EQ(decoder.counters().badFrames, 1u);
}

// The last three entries begin with the pair A5 5A, so they look like the start of a frame. The
// decoder has to give up that false start without losing frame 1, which follows directly behind
// it.
INSTANTIATE_TEST_SUITE_P(
    Garbage, FrameDecoderResync,
    ::testing::Values(Disturbance{"noise", {0x13, 0x77, 0x00, 0xFF, 0x42}}, Disturbance{"lone_sync", {0xA5}},
                      Disturbance{"false_header", {0xA5, 0x5A, 0x01, 0x00, 0x12, 0x01, 0x02}},
                      Disturbance{"unknown_type_long", {0xA5, 0x5A, 0x55, 0x00, 0x40, 0x01}},
                      Disturbance{"truncated_frame", {0xA5, 0x5A, 0x01, 0x09, 0x12, 0x33, 0x44, 0x55, 0x66}}),
    [](const ::testing::TestParamInfo<Disturbance>& info) { return std::string(info.param.name); });

TEST(CFrameDecoder, EveryCorruptedByteCostsOnlyItsOwnFrame) {
    std::vector<std::uint8_t> clean;
    for (int seq = 0; seq < 3; ++seq) {
        const auto b = Bytes(SampleFrame(static_cast<std::uint8_t>(seq)));
        clean.insert(clean.end(), b.begin(), b.end());
    }
    // Corrupt each byte of the middle frame in turn, with every bit pattern class.
    for (std::size_t at = 25; at < 50; ++at) {
        // The lowest bit, the highest bit, all bits and a mixture; none is zero, so the XOR
        // changes the byte every time.
        for (std::uint8_t flip : {0x01, 0x80, 0xFF, 0x5A}) {
            auto stream = clean;
            stream[at] ^= flip;
            CFrameDecoder decoder;
            EXPECT_EQ(DecodeSeqs(stream, 3, decoder), (std::vector<int>{0, 2})) << at << " " << int(flip);
            // Only a lower bound, so the test does not fix how many rejections one damaged frame
            // may cause.
            EXPECT_GE(decoder.counters().badFrames, 1u);
        }
    }
}

TEST(Frames, TheStreamUsesAtMostSixtyPercentOfTheLine) {
    std::uint8_t buf[kMaxFrameSize];
    const double dataFrameBytes = static_cast<double>(Encode(SDataFrame{}, buf));
    const double statusFrameBytes = static_cast<double>(Encode(SStatusFrame{}, buf));
    // The byte count is a double and is multiplied first, so the division by kSamplesPerFrame does
    // not truncate.
    const double bytesPerSecond =
        dataFrameBytes * kSampleRate / kSamplesPerFrame + statusFrameBytes * 10; // ten status frames a second
    const double bitsOnTheLine = bytesPerSecond * 10;                            // 8N1: start + 8 + stop
    EXPECT_LE(bitsOnTheLine / kLineBaud, 0.60);
    // The limit above would also pass if the frames shrank; this pins the load between 0.355 and
    // 0.365.
    EXPECT_NEAR(bitsOnTheLine / kLineBaud, 0.36, 0.005);
}
