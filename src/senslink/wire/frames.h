#pragma once

#include <cstddef>
#include <cstdint>

// The sensor's wire protocol (docs/protocol.md): every frame, in both directions, is
//   0xA5 0x5A | type | seq | len | payload (len bytes) | CRC-16 low, high
// with the CRC over type, seq, len and the payload. Multi-byte fields are little-endian.
namespace senslink::wire {

constexpr std::uint8_t kSync0 = 0xA5;
constexpr std::uint8_t kSync1 = 0x5A;
constexpr std::size_t kHeaderSize = 5;  // sync, sync, type, seq, len
constexpr std::size_t kTrailerSize = 2; // CRC
constexpr std::size_t kMaxPayload = 64;
constexpr std::size_t kMaxFrameSize = kHeaderSize + kMaxPayload + kTrailerSize;

// Stream figures every sensor of the family keeps.
constexpr int kSampleRate = 5236;
constexpr int kSamplesPerFrame = 8;
constexpr int kLineBaud = 460800;
// Half-degree temperature code of a sensor without a temperature probe: -50.0 degrees C.
constexpr std::int8_t kNoTemperatureCode = -100;

enum class FrameType : std::uint8_t {
    // sensor -> host
    Data = 0x01,
    Status = 0x02,
    Ack = 0x03,
    // host -> sensor
    Start = 0x81,
    Stop = 0x82,
    SetGate = 0x83,
    IdRequest = 0x84,
};

constexpr std::size_t kDataPayload = 2 + 2 * kSamplesPerFrame;
constexpr std::size_t kStatusPayload = 16;
constexpr std::size_t kAckPayload = 3;
constexpr std::size_t kSetGatePayload = 4;

// Payload length a known frame type must carry; -1 for a type this decoder does not know.
int PayloadSize(std::uint8_t type);

// Eight consecutive samples.
struct SDataFrame {
    std::uint8_t seq = 0;
    std::int8_t temperature = kNoTemperatureCode; // 0.5 degree C steps, one reading for the eight samples
    std::uint8_t pulses = 0;                      // bit i: speed-pulse level of sample i
    std::int16_t torque[kSamplesPerFrame] = {};   // raw torque codes
};

enum StatusFlags : std::uint8_t {
    StatusStreaming = 0x01,  // data frames are being sent
    StatusSpeedValid = 0x02, // at least one speed gate has completed since the last gate change
    StatusHasTemperature = 0x04,
};

struct SStatusFrame {
    std::uint8_t seq = 0;
    std::uint32_t sensorId = 0;      // 0 while the sensor is not ready to identify itself
    std::uint32_t speedMilliRpm = 0; // measured over the last completed gate
    std::uint32_t gateMs = 0;        // speed gate time in force
    std::uint16_t toothCount = 0;
    std::uint8_t flags = 0;
    std::uint8_t firmware = 0;
};

enum class AckResult : std::uint8_t { Ok = 0, BadParameter = 1, UnknownCommand = 2 };

struct SAckFrame {
    std::uint8_t seq = 0;
    std::uint8_t command = 0;    // type of the acknowledged command
    std::uint8_t commandSeq = 0; // its seq
    AckResult result = AckResult::Ok;
};

struct SCommandFrame {
    std::uint8_t seq = 0;
    FrameType type = FrameType::IdRequest;
    std::uint32_t gateMs = 0; // SetGate only
};

// Encoders write one whole frame and return its size (at most kMaxFrameSize bytes at out).
std::size_t Encode(const SDataFrame& frame, std::uint8_t* out);
std::size_t Encode(const SStatusFrame& frame, std::uint8_t* out);
std::size_t Encode(const SAckFrame& frame, std::uint8_t* out);
std::size_t Encode(const SCommandFrame& frame, std::uint8_t* out);

// Payload parsers for a frame whose header and CRC the decoder has accepted.
SDataFrame ParseData(std::uint8_t seq, const std::uint8_t* payload);
SStatusFrame ParseStatus(std::uint8_t seq, const std::uint8_t* payload);
SAckFrame ParseAck(std::uint8_t seq, const std::uint8_t* payload);
SCommandFrame ParseCommand(std::uint8_t type, std::uint8_t seq, const std::uint8_t* payload);

} // namespace senslink::wire
