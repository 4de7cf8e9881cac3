/*
 * Reads one port's counters through the sensor link and assembles them into a record for
 * debug.dat. The two counter reads run one after the other, and a failure of either drops the
 * whole record, so a caller never gets one that is half filled.
 */
#include "core/diagnostics/linkcounters.h"

#include "senslink/senslink.h"

std::optional<SPortErrorReading> ReadPortErrors(std::int32_t handle) {
    SPortErrorReading reading;
    // The library writes straight into the array, so kCount has to match the number of counters it
    // delivers.
    if (!_GetPortErrors(handle, reading.counters.values.data(), &reading.errorCount, &reading.bytesInBuffer))
        return std::nullopt;
    return reading;
}

std::optional<SDiagnInfo> ReadDiagnInfo(std::int32_t handle) {
    std::array<std::int32_t, SDiagnInfo::kCount> values{};
    if (!_GetDiagnInfo(handle, values.data()))
        return std::nullopt;
    return SDiagnInfo::fromValues(values);
}

std::optional<SDebugRecord> CaptureDebugRecord(std::int32_t handle, std::int32_t sensorId, double oleNow) {
    SDebugRecord record; // zero-filled
    if (handle == -1)
        return std::nullopt;
    record.setWritten(oleNow);
    record.SensorID = sensorId;
    const auto errors = ReadPortErrors(handle);
    if (!errors)
        return std::nullopt;
    record.PortErrors = errors->counters;
    const auto info = ReadDiagnInfo(handle);
    if (!info)
        return std::nullopt;
    record.DiagnInfo = *info;
    return record;
}
