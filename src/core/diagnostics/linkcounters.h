#pragma once

#include "core/diagnostics/debugrecord.h"

#include <cstdint>
#include <optional>

// The sensor link's diagnostics of one port, read through its C interface. A handle of -1 or a
// port the library no longer has gives no value.

struct SPortErrorReading {
    SPortErrorCounters counters;
    std::int32_t errorCount = 0;
    std::int32_t bytesInBuffer = 0;
};

std::optional<SPortErrorReading> ReadPortErrors(std::int32_t handle);
std::optional<SDiagnInfo> ReadDiagnInfo(std::int32_t handle);

// A debug.dat record of a port: written at oleNow, the port's counters and the sensor's ID. None
// when the port is closed or the library does not deliver its counters.
std::optional<SDebugRecord> CaptureDebugRecord(std::int32_t handle, std::int32_t sensorId, double oleNow);
