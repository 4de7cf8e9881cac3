/*
 * Translates between the frame structs and their bytes on the line. Each Encode overload writes
 * its payload at out + kHeaderSize, then Frame puts the header before it and the CRC behind it and
 * returns the total length, which out must have room for. The Parse functions take a bare payload
 * and check no length: it must hold PayloadSize(type) bytes, as CFrameDecoder ensures before it
 * calls its sink.
 */
#include "senslink/wire/frames.h"

#include "senslink/wire/crc16.h"

namespace senslink::wire {
namespace {

// Low byte first whatever the host's byte order: 0x1234 goes out as 34 12. The decoder reads the
// CRC in this order too.
void Put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint16_t Get16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 as a plain int
// would reach the sign bit.
std::uint32_t Get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Writes header and CRC around a payload already placed at out + kHeaderSize.
std::size_t Frame(std::uint8_t* out, FrameType type, std::uint8_t seq, std::size_t payloadSize) {
    out[0] = kSync0;
    out[1] = kSync1;
    out[2] = static_cast<std::uint8_t>(type);
    out[3] = seq;
    out[4] = static_cast<std::uint8_t>(payloadSize);
    // The CRC covers type, seq, length and payload but not the sync bytes; for a Stop frame that
    // is three bytes. CFrameDecoder computes it over the same span.
    const std::uint16_t crc = Crc16(out + 2, 3 + payloadSize);
    Put16(out + kHeaderSize + payloadSize, crc);
    return kHeaderSize + payloadSize + kTrailerSize;
}

} // namespace

// 0 is a valid length, for commands without a payload, so an unknown type gives -1. The decoder
// skips types that have no case here.
int PayloadSize(std::uint8_t type) {
    switch (static_cast<FrameType>(type)) {
    case FrameType::Data:
        return static_cast<int>(kDataPayload);
    case FrameType::Status:
        return static_cast<int>(kStatusPayload);
    case FrameType::Ack:
        return static_cast<int>(kAckPayload);
    case FrameType::Start:
    case FrameType::Stop:
    case FrameType::IdRequest:
        return 0;
    case FrameType::SetGate:
        return static_cast<int>(kSetGatePayload);
    }
    return -1;
}

std::size_t Encode(const SDataFrame& frame, std::uint8_t* out) {
    std::uint8_t* p = out + kHeaderSize;
    p[0] = static_cast<std::uint8_t>(frame.temperature);
    p[1] = frame.pulses;
    // Sample i sits at payload offset 2 + 2 * i, so sample 3 fills bytes 8 and 9. A torque of -2
    // travels as FE FF.
    for (int i = 0; i < kSamplesPerFrame; ++i)
        Put16(p + 2 + 2 * i, static_cast<std::uint16_t>(frame.torque[i]));
    return Frame(out, FrameType::Data, frame.seq, kDataPayload);
}

std::size_t Encode(const SStatusFrame& frame, std::uint8_t* out) {
    std::uint8_t* p = out + kHeaderSize;
    Put32(p, frame.sensorId);
    Put32(p + 4, frame.speedMilliRpm);
    Put32(p + 8, frame.gateMs);
    Put16(p + 12, frame.toothCount);
    p[14] = frame.flags;
    p[15] = frame.firmware;
    return Frame(out, FrameType::Status, frame.seq, kStatusPayload);
}

std::size_t Encode(const SAckFrame& frame, std::uint8_t* out) {
    std::uint8_t* p = out + kHeaderSize;
    p[0] = frame.command;
    p[1] = frame.commandSeq;
    p[2] = static_cast<std::uint8_t>(frame.result);
    return Frame(out, FrameType::Ack, frame.seq, kAckPayload);
}

// gateMs is sent for SetGate alone; any other type goes out with an empty payload.
std::size_t Encode(const SCommandFrame& frame, std::uint8_t* out) {
    std::size_t size = 0;
    if (frame.type == FrameType::SetGate) {
        Put32(out + kHeaderSize, frame.gateMs);
        size = kSetGatePayload;
    }
    return Frame(out, frame.type, frame.seq, size);
}

SDataFrame ParseData(std::uint8_t seq, const std::uint8_t* payload) {
    SDataFrame frame;
    frame.seq = seq;
    // The cast restores the sign: byte 0xF6 becomes -10.
    frame.temperature = static_cast<std::int8_t>(payload[0]);
    frame.pulses = payload[1];
    for (int i = 0; i < kSamplesPerFrame; ++i)
        frame.torque[i] = static_cast<std::int16_t>(Get16(payload + 2 + 2 * i));
    return frame;
}

SStatusFrame ParseStatus(std::uint8_t seq, const std::uint8_t* payload) {
    SStatusFrame frame;
    frame.seq = seq;
    frame.sensorId = Get32(payload);
    frame.speedMilliRpm = Get32(payload + 4);
    frame.gateMs = Get32(payload + 8);
    frame.toothCount = Get16(payload + 12);
    frame.flags = payload[14];
    frame.firmware = payload[15];
    return frame;
}

SAckFrame ParseAck(std::uint8_t seq, const std::uint8_t* payload) {
    SAckFrame frame;
    frame.seq = seq;
    frame.command = payload[0];
    frame.commandSeq = payload[1];
    // The result byte is not compared with the enumerators, so an unlisted value can reach the
    // caller.
    frame.result = static_cast<AckResult>(payload[2]);
    return frame;
}

SCommandFrame ParseCommand(std::uint8_t type, std::uint8_t seq, const std::uint8_t* payload) {
    SCommandFrame frame;
    frame.seq = seq;
    frame.type = static_cast<FrameType>(type);
    // Other commands have no payload, so reading one would pick up the CRC bytes; gateMs then
    // keeps its initial value.
    if (frame.type == FrameType::SetGate)
        frame.gateMs = Get32(payload);
    return frame;
}

} // namespace senslink::wire
