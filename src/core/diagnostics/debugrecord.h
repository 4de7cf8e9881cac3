#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

// The twelve port error counters the sensor link delivers for a line (_GetPortErrors), in their
// order: break, device not selected, framing, I/O error, mode, out of paper, overrun, parallel
// time-out, receive queue overflow, parity, transmit queue full, read time-outs without errors.
struct SPortErrorCounters {
    static constexpr int kCount = 12;
    std::array<std::int32_t, kCount> values{};

    friend bool operator==(const SPortErrorCounters&, const SPortErrorCounters&) = default;
};

// The ten diagnostic counters of a line (_GetDiagnInfo), in their order.
struct SDiagnInfo {
    static constexpr int kCount = 10;
    std::int32_t KadrErr = 0;           // frames recognised wrongly
    std::int32_t NComPortErrors = 0;    // errors of the serial line
    std::int32_t ComErrors = 0;         // failed reads and writes
    std::int32_t Restart = 0;           // stops and restarts of the received data
    std::int32_t NOverflowBuffPort = 0; // overflows of the port's buffer
    std::int32_t NOverflowBuff = 0;     // overflows of the program's buffer (readings dropped)
    std::int32_t NKadrInBuff = 0;       // frames waiting in the buffer
    std::int32_t NErrorsClearDTR = 0;   // errors when stopping or starting the data
    std::int32_t NumFrames = 0;         // correct half-frames
    std::int32_t WasPreparedValues = 0; // averaged values obtained from correct frames

    // The counters in their order, as the library's ten 32-bit integers.
    std::array<std::int32_t, kCount> values() const;
    static SDiagnInfo fromValues(std::span<const std::int32_t, kCount> values);

    friend bool operator==(const SDiagnInfo&, const SDiagnInfo&) = default;
};

// One record of debug.dat: 112 bytes, little-endian, no header; records follow back to back.
struct SDebugRecord {
    static constexpr int kSize = 112;
    double Date = 0; // whole days since 30 December 1899
    double Time = 0; // fraction of the day, 0 <= t < 1
    SPortErrorCounters PortErrors;
    SDiagnInfo DiagnInfo;
    std::int32_t SensorID = 0; // 0 when the slot has no identified sensor
    // bytes 108..111 are reserved and written as zero

    // The record's bytes, field by field; unset bytes are zero.
    QByteArray encode() const;
    // Reads a record from exactly kSize bytes; the reserved bytes are not looked at.
    static SDebugRecord decode(std::span<const char, kSize> bytes);

    // Date and Time of a date-time value in days since 30 December 1899 (fraction = time of day).
    void setWritten(double oleDateTime);

    friend bool operator==(const SDebugRecord&, const SDebugRecord&) = default;
};
