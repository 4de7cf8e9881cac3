#include "core/chart/rangestatistics.h"

#include <cmath>

namespace Chart {

RangeStatistics StatisticsAccumulator::result() const {
    if (m_count == 0)
        return {};
    const double n = static_cast<double>(m_count);
    RangeStatistics stats;
    stats.count = m_count;
    stats.min = m_min;
    stats.max = m_max;
    // The mean cannot leave [min, max], but the rounding of a long sum can put it a hair outside.
    stats.mean = std::fmin(std::fmax(m_sum / n, m_min), m_max);
    stats.rms = std::sqrt(m_sumOfSquares / n);
    return stats;
}

RangeStatistics StatisticsOf(std::span<const double> values) {
    StatisticsAccumulator accumulator;
    accumulator.add(values);
    return accumulator.result();
}

RangeStatistics StatisticsOf(std::span<const float> values) {
    StatisticsAccumulator accumulator;
    accumulator.add(values);
    return accumulator.result();
}

} // namespace Chart
