#include "core/chart/rangestatistics.h"

#include <cmath>

namespace Chart {

namespace {

template <typename T>
void AddAll(std::span<const T> values, std::size_t& next, auto&& addTo) {
    std::size_t i = 0;
    // Whole rounds of the lanes from the lane due next, then the rest one by one.
    for (; i < values.size() && next != 0; ++i, next = (next + 1) % CStatisticsAccumulator::kLanes)
        addTo(next, static_cast<double>(values[i]));
    for (; i + CStatisticsAccumulator::kLanes <= values.size(); i += CStatisticsAccumulator::kLanes)
        for (std::size_t lane = 0; lane < CStatisticsAccumulator::kLanes; ++lane)
            addTo(lane, static_cast<double>(values[i + lane]));
    for (; i < values.size(); ++i, next = (next + 1) % CStatisticsAccumulator::kLanes)
        addTo(next, static_cast<double>(values[i]));
}

} // namespace

void CStatisticsAccumulator::add(std::span<const double> values) {
    AddAll(values, m_next, [this](std::size_t lane, double value) { addToLane(lane, value); });
}

void CStatisticsAccumulator::add(std::span<const float> values) {
    AddAll(values, m_next, [this](std::size_t lane, double value) { addToLane(lane, value); });
}

SRangeStatistics CStatisticsAccumulator::result() const {
    std::size_t count = 0;
    double min = kNone;
    double max = -kNone;
    double sum = 0;
    double sumOfSquares = 0;
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
        count += m_count[lane];
        min = std::fmin(min, m_min[lane]);
        max = std::fmax(max, m_max[lane]);
        sum += m_sum[lane];
        sumOfSquares += m_sumOfSquares[lane];
    }
    if (count == 0)
        return {};
    const double n = static_cast<double>(count);
    SRangeStatistics stats;
    stats.count = count;
    stats.min = min;
    stats.max = max;
    // The mean cannot leave [min, max], but the rounding of a long sum can put it a hair outside.
    stats.mean = std::fmin(std::fmax(sum / n, min), max);
    stats.rms = std::sqrt(sumOfSquares / n);
    return stats;
}

SRangeStatistics StatisticsOf(std::span<const double> values) {
    CStatisticsAccumulator accumulator;
    accumulator.add(values);
    return accumulator.result();
}

SRangeStatistics StatisticsOf(std::span<const float> values) {
    CStatisticsAccumulator accumulator;
    accumulator.add(values);
    return accumulator.result();
}

} // namespace Chart
