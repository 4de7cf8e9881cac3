#pragma once

// The main chart holds thirteen line series in a fixed order. The data file, the text export and the
// raw-recording file address them by these indices, so the order must never change.
namespace Chart {

inline constexpr int kSlotCount = 4;
inline constexpr int kSeriesCount = 13;
inline constexpr int kMarkerSeries = 12;

constexpr int TorqueSeries(int slot) {
    return slot;
}
constexpr int PowerSeries(int slot) {
    return 4 + slot;
}
constexpr int SpeedSeries(int slot) {
    return 8 + slot;
}

} // namespace Chart
