#pragma once

#include <functional>

#include "core/display/unitwords.h"
#include "core/result.h"
#include "core/sensors/sensorinfo.h"

class CLiveReadings;

// What the sensor windows need of the main window's sensor slots, and nothing more: the record of a
// slot, the replacement of a slot's record (the running measurement converts with it from the next
// reading on), the unit words of the interface language and the published live readings.
struct SSensorSlots {
    static constexpr int kSlotCount = 4;

    // The slot's record; null when the slot has no sensor.
    std::function<const SSensorInfo*(int slot)> sensorAt;
    // Replaces the slot's record; fails when the slot holds no record.
    std::function<CStatus(int slot, const SSensorInfo& record)> replace;
    const SUnitWords* words = nullptr;
    CLiveReadings* liveReadings = nullptr;
};
