#pragma once

#include "core/sensors/sensorinfo.h"

#include <cstdint>

struct SProgramOptions;

// What the sensor-link library is told at every start of a measurement, and again when the user
// changes the averaging or the filter.
struct SLinkOptions {
    std::int32_t FilterCode = 3;     // 1 = 1000 Hz, 2 = 100 Hz, 3 = no filter
    double AveragingSeconds = 0.5;   // torque averaging period
    float TemperatureSeconds = 1.0f; // temperature averaging period; the library takes whole seconds
};

SLinkOptions LinkOptionsFrom(const SProgramOptions& options);

// Sets filter, averaging and the speed gate of the sensor, then the start tick, and empties the
// library's reading buffer: the order a measurement start uses, so the first reading belongs to it.
void ConfigureLink(std::int32_t handle, const SLinkOptions& options, const SSensorInfo& sensor,
                   std::uint32_t startTick);

// The same steps one at a time, for changes while measuring.
void ApplyFilter(std::int32_t handle, const SLinkOptions& options);
void ApplyAveraging(std::int32_t handle, const SLinkOptions& options);
void ApplyPeriodFreq(std::int32_t handle, const SSensorInfo& sensor);
