#include "core/chart/timeseries.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A series kept in two plain vectors, counting how often its times are read.
struct VectorSeries {
    std::vector<double> times;
    std::vector<double> values;
    mutable int timeReads = 0;
    mutable int lowerBounds = 0;

    std::size_t size() const { return times.size(); }
    double time(std::size_t i) const {
        ++timeReads;
        return times[i];
    }
    double value(std::size_t i) const { return values[i]; }
    std::size_t lowerBound(double t) const {
        ++lowerBounds;
        return static_cast<std::size_t>(std::lower_bound(times.begin(), times.end(), t) - times.begin());
    }
};
static_assert(Chart::TimeSeries<VectorSeries>);

VectorSeries Series(std::vector<double> times) {
    VectorSeries series;
    series.values.resize(times.size());
    for (std::size_t i = 0; i < times.size(); ++i)
        series.values[i] = 10.0 * static_cast<double>(i);
    series.times = std::move(times);
    return series;
}

struct NearestCase {
    double time;
    std::optional<std::size_t> expected;
};

TEST(NearestIndexTest, FindsThePointNearestInTime) {
    const VectorSeries series = Series({0, 1, 2, 4, 4, 10});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const NearestCase cases[] = {
        {-5, 0},  // before the first point
        {0, 0},   // on a point
        {0.4, 0}, // nearer the earlier one
        {0.6, 1}, // nearer the later one
        {0.5, 0}, // halfway: the earlier one
        {3.5, 3}, // the first of two points at one time
        {4, 3},   // on two points at one time
        {6.9, 4}, // nearer the second of them than the next
        {7.1, 5}, //
        {10, 5},  // the last point
        {1e9, 5}, // after the last point
        {nan, std::nullopt},
    };
    for (const NearestCase& c : cases)
        EXPECT_EQ(Chart::NearestIndex(series, c.time), c.expected) << "at " << c.time;
}

TEST(NearestIndexTest, AnEmptySeriesHasNoNearestPoint) {
    EXPECT_EQ(Chart::NearestIndex(Series({}), 3), std::nullopt);
}

TEST(NearestIndexTest, ALookupReadsNoMoreThanTwoTimesHoweverLongTheSeries) {
    std::vector<double> times(1'000'000);
    for (std::size_t i = 0; i < times.size(); ++i)
        times[i] = 0.01 * static_cast<double>(i);
    const VectorSeries series = Series(std::move(times));
    EXPECT_EQ(Chart::NearestIndex(series, 5000.004), 500000u);
    EXPECT_EQ(series.lowerBounds, 1);
    EXPECT_LE(series.timeReads, 2);
}

struct BetweenCase {
    double from;
    double to;
    Chart::SIndexRange expected;
};

TEST(PointsBetweenTest, TakesThePointsInsideTheRangeWithBothEnds) {
    const VectorSeries series = Series({0, 1, 2, 2, 3, 5});
    const BetweenCase cases[] = {
        {1, 3, {1, 5}},     // both ends on points: included
        {3, 1, {1, 5}},     // the ends in the other order
        {0.5, 2.5, {1, 4}}, //
        {2, 2, {2, 4}},     // a range of no width on two points at one time
        {3.5, 4.5, {5, 5}}, // between points: none
        {-9, -1, {0, 0}},   // before the series
        {6, 9, {6, 6}},     // after it
        {-1e300, 1e300, {0, 6}}, {std::numeric_limits<double>::quiet_NaN(), 3, {}},
    };
    for (const BetweenCase& c : cases)
        EXPECT_EQ(Chart::PointsBetween(series, c.from, c.to), c.expected) << c.from << " .. " << c.to;
}

TEST(PointsBetweenTest, StatisticsOverTheRangeSeeOnlyItsPoints) {
    const VectorSeries series = Series({0, 1, 2, 3, 4}); // values 0, 10, 20, 30, 40
    const Chart::SRangeStatistics stats = Chart::StatisticsOver(series, Chart::PointsBetween(series, 1, 3));
    EXPECT_EQ(stats.count, 3u);
    EXPECT_EQ(stats.min, 10);
    EXPECT_EQ(stats.max, 30);
    EXPECT_DOUBLE_EQ(stats.mean, 20);
    // A range reaching past the end (the series was cleared meanwhile) reads nothing beyond it.
    EXPECT_EQ(Chart::StatisticsOver(series, {3, 99}).count, 2u);
}

} // namespace
