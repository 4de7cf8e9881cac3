#pragma once

#include <cstddef>
#include <span>

// Minimum, maximum, mean, root mean square and number of the readings of one quantity in a time
// range of the chart. Non-finite values (a damaged data file can hold them) are left out, so they
// neither poison the sums nor make the minimum depend on where they stand.
namespace Chart {

struct RangeStatistics {
    std::size_t count = 0;
    double min = 0;
    double max = 0;
    double mean = 0;
    double rms = 0;
};

class StatisticsAccumulator final {
public:
    void add(double value) {
        if (!(value - value == 0)) // NaN and the infinities; cheaper than std::isfinite in the loop
            return;
        if (m_count == 0) {
            m_min = value;
            m_max = value;
        } else {
            m_min = value < m_min ? value : m_min;
            m_max = value > m_max ? value : m_max;
        }
        m_sum += value;
        m_sumOfSquares += value * value;
        ++m_count;
    }
    void add(std::span<const double> values) {
        for (double value : values)
            add(value);
    }
    void add(std::span<const float> values) {
        for (float value : values)
            add(static_cast<double>(value));
    }

    // All zero with a count of 0 when nothing finite was added.
    RangeStatistics result() const;

private:
    std::size_t m_count = 0;
    double m_min = 0;
    double m_max = 0;
    double m_sum = 0;
    double m_sumOfSquares = 0;
};

RangeStatistics StatisticsOf(std::span<const double> values);
RangeStatistics StatisticsOf(std::span<const float> values);

} // namespace Chart
