#pragma once

#include "core/calculations/derivedchannels.h"
#include "core/sensors/sensorinfo.h"
#include "core/uninitialized.h"
#include "senslink/senslink.h"

#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

// One chart series as a data file holds it: a title and points reduced to 32-bit reals, interleaved
// X0, Y0, X1, Y1, ... exactly as the points follow each other in the file. X is seconds since the
// start, Y the value in the series' unit. A load grows `xy` without zeroing it before the file's
// bytes go in (a resize leaves new elements unset).
struct CSeriesData {
    QString title;
    UninitializedVector<float> xy;

    std::size_t count() const { return xy.size() / 2; }
    bool empty() const { return xy.size() < 2; }
    float x(std::size_t i) const { return xy[2 * i]; }
    float y(std::size_t i) const { return xy[2 * i + 1]; }
    // The chart holds points as 64-bit reals; they are reduced here.
    void append(double x, double y) {
        xy.push_back(static_cast<float>(x));
        xy.push_back(static_cast<float>(y));
    }
    void reserve(std::size_t points) { xy.reserve(2 * points); }
};

// The chart's thirteen series in their fixed order: torque, power and speed of the four slots, then
// the marker series. The data file, the text export and the raw recording rely on this order.
namespace ChartSeries {
constexpr int kCount = 13;
constexpr int kTorque = 0; // + slot
constexpr int kPower = 4;  // + slot
constexpr int kSpeed = 8;  // + slot
constexpr int kMarker = 12;
} // namespace ChartSeries

constexpr int kSlotCount = 4;

// An experiment as the window shows it: the header, the sensor record of slot 0 (absent when the
// slot has none, or when a file carried none) and the points of the thirteen chart series. With more
// than one sensor, also the records of slots 1 to 3 and the pair of the derived channels; a
// one-sensor experiment leaves them empty and its file is what it always was.
struct SExperimentData {
    SRecInfo header{};
    std::optional<SSensorInfo> sensor;
    std::array<CSeriesData, ChartSeries::kCount> series;
    std::array<std::optional<SSensorInfo>, kSlotCount - 1> moreSensors; // slots 1, 2, 3
    std::optional<SSlotPair> pair; // "вход" and "выход" of the derived channels

    // The record of a slot 0..3, or null.
    const SSensorInfo* sensorOf(int slot) const {
        if (slot == 0)
            return sensor ? &*sensor : nullptr;
        if (slot < 1 || slot >= kSlotCount)
            return nullptr;
        const auto& record = moreSensors[static_cast<std::size_t>(slot - 1)];
        return record ? &*record : nullptr;
    }
    // A slot was measured when its torque, speed and power series all hold points.
    bool slotHoldsPoints(int slot) const {
        return slot >= 0 && slot < kSlotCount && !series[ChartSeries::kTorque + slot].empty() &&
               !series[ChartSeries::kSpeed + slot].empty() && !series[ChartSeries::kPower + slot].empty();
    }
    // The pair, when it is valid and both of its slots were measured.
    std::optional<SSlotPair> measuredPair() const {
        if (pair && pair->valid() && slotHoldsPoints(pair->input) && slotHoldsPoints(pair->output))
            return pair;
        return std::nullopt;
    }
};
