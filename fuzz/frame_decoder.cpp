// The frame decoder against arbitrary bytes, fed in arbitrary pieces. Every frame it accepts must have
// the length of its type and must re-encode to exactly the bytes it was cut from.
#include "senslink/wire/decoder.h"
#include "senslink/wire/frames.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace senslink::wire;

namespace {

void Check(const SRawFrame& frame) {
    const int expected = PayloadSize(frame.type);
    if (expected < 0 || static_cast<std::size_t>(expected) != frame.size)
        std::abort();
    std::uint8_t again[kMaxFrameSize];
    std::size_t size = 0;
    switch (static_cast<FrameType>(frame.type)) {
    case FrameType::Data:
        size = Encode(ParseData(frame.seq, frame.payload), again);
        break;
    case FrameType::Status:
        size = Encode(ParseStatus(frame.seq, frame.payload), again);
        break;
    case FrameType::Ack:
        size = Encode(ParseAck(frame.seq, frame.payload), again);
        break;
    default:
        size = Encode(ParseCommand(frame.type, frame.seq, frame.payload), again);
        break;
    }
    if (size != kHeaderSize + frame.size + kTrailerSize ||
        std::memcmp(again + kHeaderSize, frame.payload, frame.size) != 0 || again[2] != frame.type ||
        again[3] != frame.seq)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte chooses how the rest is cut into reads, as a serial line would deliver it.
    const std::size_t piece = 1 + data[0] % 64;
    ++data;
    --size;
    CFrameDecoder decoder;
    std::uint64_t frames = 0;
    for (std::size_t at = 0; at < size; at += piece) {
        const std::size_t n = piece < size - at ? piece : size - at;
        decoder.feed(data + at, n, [&](const SRawFrame& frame) {
            Check(frame);
            ++frames;
        });
    }
    if (decoder.counters().goodFrames != frames || decoder.pendingBytes() >= kMaxFrameSize)
        std::abort();
    return 0;
}
