#pragma once

#include <cstddef>
#include <limits>
#include <span>

// Minimum, maximum, mean, root mean square and number of the readings of one quantity in a time
// range of the chart. Non-finite values (a damaged data file can hold them) are left out, so they
// neither poison the sums nor make the minimum depend on where they stand.
namespace Chart {

struct SRangeStatistics {
    std::size_t count = 0;
    double min = 0;
    double max = 0;
    double mean = 0;
    double rms = 0;
};

// Sums, minimum and maximum kept in four lanes that a run of values fills in turn: four chains of
// additions instead of one, so a long range costs about what reading it costs.
class CStatisticsAccumulator final {
public:
    static constexpr std::size_t kLanes = 4;

    void add(double value) {
        addToLane(m_next, value);
        m_next = (m_next + 1) % kLanes;
    }
    void add(std::span<const double> values);
    void add(std::span<const float> values);

    // All zero with a count of 0 when nothing finite was added.
    SRangeStatistics result() const;

    // One value into a given lane (below kLanes), for a reader that deals values out in rounds.
    void addToLane(std::size_t lane, double value) {
        // NaN and the infinities count for nothing: value - value is 0 only for finite values.
        const bool finite = value - value == 0;
        const double counted = finite ? value : 0;
        m_min[lane] = finite && value < m_min[lane] ? value : m_min[lane];
        m_max[lane] = finite && value > m_max[lane] ? value : m_max[lane];
        m_sum[lane] += counted;
        m_sumOfSquares[lane] += counted * counted;
        m_count[lane] += finite ? 1 : 0;
    }

private:
    template <typename T>
    void addAll(std::span<const T> values);

    std::size_t m_next = 0;
    std::size_t m_count[kLanes] = {};
    double m_min[kLanes] = {kNone, kNone, kNone, kNone};
    double m_max[kLanes] = {-kNone, -kNone, -kNone, -kNone};
    double m_sum[kLanes] = {};
    double m_sumOfSquares[kLanes] = {};
    static constexpr double kNone = std::numeric_limits<double>::infinity();
};

SRangeStatistics StatisticsOf(std::span<const double> values);
SRangeStatistics StatisticsOf(std::span<const float> values);

} // namespace Chart
