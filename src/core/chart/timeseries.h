#pragma once

#include <cmath>
#include <concepts>
#include <cstddef>
#include <limits>
#include <optional>
#include <utility>

#include "core/chart/rangestatistics.h"

// Lookups over one series of the chart as its points are read: points in ascending time, found by
// index and by a lower bound on the time, so every lookup here costs O(log n) whatever the
// storage behind the series is.
namespace Chart {

template <class S>
concept TimeSeries = requires(const S& series, std::size_t index, double time) {
    { series.size() } -> std::convertible_to<std::size_t>;
    { series.time(index) } -> std::convertible_to<double>;
    { series.value(index) } -> std::convertible_to<double>;
    // The first index whose time is not less than `time` (size() when there is none).
    { series.lowerBound(time) } -> std::convertible_to<std::size_t>;
};

// Indices [first, last) of a run of points.
struct SIndexRange {
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t size() const { return last - first; }
    bool empty() const { return last <= first; }
    bool operator==(const SIndexRange&) const = default;
};

// The index of the point nearest in time to `time`; of two equally near the earlier one. Nothing
// for an empty series or a time that is no number.
template <TimeSeries S>
std::optional<std::size_t> NearestIndex(const S& series, double time) {
    const std::size_t size = series.size();
    if (size == 0 || std::isnan(time))
        return std::nullopt;
    const std::size_t after = series.lowerBound(time);
    if (after == 0)
        return 0;
    if (after >= size)
        return size - 1;
    const double before = time - series.time(after - 1);
    const double behind = series.time(after) - time;
    return behind < before ? after : after - 1;
}

// The points whose times lie in [from, to], both ends included; the ends may come in either order.
template <TimeSeries S>
SIndexRange PointsBetween(const S& series, double from, double to) {
    if (std::isnan(from) || std::isnan(to))
        return {};
    if (to < from)
        std::swap(from, to);
    const std::size_t first = series.lowerBound(from);
    // The first point after `to`: the lower bound of the next representable time.
    const std::size_t last = series.lowerBound(std::nextafter(to, std::numeric_limits<double>::infinity()));
    return {first, last < first ? first : last};
}

template <TimeSeries S>
SRangeStatistics StatisticsOver(const S& series, SIndexRange range) {
    CStatisticsAccumulator accumulator;
    const std::size_t last = range.last < series.size() ? range.last : series.size();
    std::size_t i = range.first;
    // Four values a round, one to each lane of the fresh accumulator.
    for (; i + CStatisticsAccumulator::kLanes <= last; i += CStatisticsAccumulator::kLanes)
        for (std::size_t lane = 0; lane < CStatisticsAccumulator::kLanes; ++lane)
            accumulator.addToLane(lane, static_cast<double>(series.value(i + lane)));
    for (; i < last; ++i)
        accumulator.add(static_cast<double>(series.value(i)));
    return accumulator.result();
}

} // namespace Chart
