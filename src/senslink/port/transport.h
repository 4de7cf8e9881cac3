#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace senslink {

enum class ReadStatus {
    Data,      // bytes arrived
    Timeout,   // nothing within the time-out
    Cancelled, // cancel() was called
    Lost,      // the device went away (unplugged adapter, closed pseudo-terminal)
    Error,     // a read error the line may recover from; error holds the system's code
};

struct SReadResult {
    ReadStatus status = ReadStatus::Timeout;
    std::size_t bytes = 0;
    int error = 0;
};

// Error counters the operating system keeps for the line, since the port was opened.
struct SLineCounters {
    bool available = false; // false when the driver has no counters (pseudo-terminals, some adapters)
    std::uint32_t breaks = 0;
    std::uint32_t framing = 0;
    std::uint32_t overrun = 0; // the UART's own buffer overran
    std::uint32_t parity = 0;
    std::uint32_t bufferOverrun = 0; // the driver's receive buffer overran
    // Only a Windows driver reports these (ClearCommError); elsewhere they stay 0.
    std::uint32_t txFull = 0;            // the output buffer was full
    std::uint32_t deviceNotSelected = 0; // parallel-port flags, never set by a serial driver
    std::uint32_t ioError = 0;
    std::uint32_t outOfPaper = 0;
    std::uint32_t deviceTimeout = 0;
    std::uint32_t mode = 0; // a mode the driver does not support was asked for
};

// A byte line to the sensor: posix_serial.cpp or win32_serial.cpp. One thread reads; any thread may write or
// cancel.
class CTransport {
public:
    virtual ~CTransport() = default;
    virtual SReadResult read(std::uint8_t* buffer, std::size_t size, int timeoutMs) = 0;
    virtual bool write(const std::uint8_t* data, std::size_t size) = 0;
    // Wakes a read in progress (and every later one) with Cancelled.
    virtual void cancel() = 0;
    virtual void flushInput() = 0;
    virtual SLineCounters lineCounters() = 0;
    virtual int bytesWaiting() = 0;
};

// Opens a serial device (or the slave side of a pseudo-terminal) raw, 8N1, at the given line speed.
// Returns null and sets error (errno style) on failure.
std::unique_ptr<CTransport> OpenSerialTransport(const std::string& device, int baud, int& error);

} // namespace senslink
