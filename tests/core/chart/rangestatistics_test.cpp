/*
 * Checks count, minimum, maximum, mean and root mean square of a run of readings, taken by
 * StatisticsOf() over the whole run or by CStatisticsAccumulator in parts. Series made from
 * formulas are compared with their closed forms; the accumulator is compared with itself, fed
 * singly and in runs. NaN and infinite values do not count, and how a series is split must not
 * change the figures, up to bit equality in the block test.
 */
#include "core/chart/rangestatistics.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <span>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Chart::SRangeStatistics;
using Chart::StatisticsOf;

struct KnownSeries {
    const char* name;
    std::vector<double> values;
    SRangeStatistics expected;
};

std::vector<double> Constant(double value, int n) {
    return std::vector<double>(static_cast<std::size_t>(n), value);
}

std::vector<double> Ramp(double from, double step, int n) {
    std::vector<double> values;
    // Multiplies instead of adding step by step, so rounding does not build up along the ramp.
    for (int i = 0; i < n; ++i)
        values.push_back(from + step * i);
    return values;
}

// `periods` whole periods sampled `n` times: the samples of each quarter period include its peak
// when n is a multiple of 4 × periods.
std::vector<double> Sine(double offset, double amplitude, int periods, int n) {
    std::vector<double> values;
    // With 5 periods in 1000 samples, sample 50 has the angle pi/2 and gives the full amplitude,
    // which the expected maximum relies on.
    for (int i = 0; i < n; ++i)
        values.push_back(offset + amplitude * std::sin(2 * std::numbers::pi * periods * i / n));
    return values;
}

std::vector<KnownSeries> Cases() {
    const int n = 1000;
    // The squares of 0 to n-1 sum to (n-1)n(2n-1)/6; divided by n, for 1000 that is 332833.5, with
    // a root of about 576.92.
    const double rampRms = std::sqrt((n - 1.0) * (2.0 * n - 1.0) / 6.0); // of 0, 1, .., n-1
    // The expected figures are count, min, max, mean and rms. Over whole periods a sine has mean 0
    // and an rms of its amplitude over the root of 2; on an offset the mean squares add up: 400
    // plus 50 gives a root of about 21.21.
    return {
        {"constant", Constant(5, n), {1000, 5, 5, 5, 5}},
        {"negative constant", Constant(-3.5, n), {1000, -3.5, -3.5, -3.5, 3.5}},
        {"single reading", Constant(-7, 1), {1, -7, -7, -7, 7}},
        {"ramp", Ramp(0, 1, n), {1000, 0, n - 1.0, (n - 1.0) / 2, rampRms}},
        {"falling ramp", Ramp(0, -1, n), {1000, -(n - 1.0), 0, -(n - 1.0) / 2, rampRms}},
        {"sine", Sine(0, 100, 5, n), {1000, -100, 100, 0, 100 / std::numbers::sqrt2}},
        {"sine on an offset",
         Sine(20, 10, 3, 1200),
         {1200, 10, 30, 20, std::sqrt(20.0 * 20 + 10.0 * 10 / 2)}},
    };
}

class KnownSeriesTest : public ::testing::TestWithParam<KnownSeries> {};

TEST_P(KnownSeriesTest, MatchesTheComputedValues) {
    const KnownSeries& series = GetParam();
    const SRangeStatistics stats = StatisticsOf(series.values);
    // Scales with the span of the series, about 1e-6 for the ramp, and is held at 1e-9 for the
    // constants, whose span is 0.
    const double tolerance = 1e-9 * std::max(1.0, std::abs(series.expected.max - series.expected.min));
    EXPECT_EQ(stats.count, series.expected.count);
    EXPECT_NEAR(stats.min, series.expected.min, tolerance);
    EXPECT_NEAR(stats.max, series.expected.max, tolerance);
    EXPECT_NEAR(stats.mean, series.expected.mean, tolerance);
    EXPECT_NEAR(stats.rms, series.expected.rms, tolerance);
}

INSTANTIATE_TEST_SUITE_P(Statistics, KnownSeriesTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<KnownSeries>& info) {
                             // GoogleTest takes letters, digits and underscores in a parameter
                             // name, so the spaces must go.
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name;
                         });

TEST(RangeStatisticsTest, NoReadingsGiveACountOfZero) {
    // An empty span must give zeros, not the NaN of 0 divided by 0.
    const SRangeStatistics stats = StatisticsOf(std::span<const double>());
    EXPECT_EQ(stats.count, 0u);
    EXPECT_EQ(stats.min, 0);
    EXPECT_EQ(stats.max, 0);
    EXPECT_EQ(stats.mean, 0);
    EXPECT_EQ(stats.rms, 0);
}

TEST(RangeStatisticsTest, ValuesThatAreNoNumbersAreLeftOutWherever_TheyStand) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const std::vector<double>& values :
         {std::vector<double>{nan, 1, 2, 3}, std::vector<double>{1, nan, 2, -inf, 3},
          std::vector<double>{1, 2, 3, inf, nan}}) {
        const SRangeStatistics stats = StatisticsOf(values);
        EXPECT_EQ(stats.count, 3u);
        EXPECT_EQ(stats.min, 1);
        EXPECT_EQ(stats.max, 3);
        EXPECT_DOUBLE_EQ(stats.mean, 2);
        EXPECT_DOUBLE_EQ(stats.rms, std::sqrt(14.0 / 3));
    }
    // With nothing left after the filter the count is 0, as for an empty run.
    EXPECT_EQ(StatisticsOf(std::vector<double>{nan, inf}).count, 0u);
}

TEST(RangeStatisticsTest, ValuesFedOneByOneOrInRunsGiveTheSameFigures) {
    // The extremes stand at every position, and the runs start at every lane.
    for (std::size_t extreme = 0; extreme < 9; ++extreme) {
        std::vector<double> values{4, 5, 6, 4, 5, 6, 4, 5, 6};
        values[extreme] = -100;
        // The shift by 4 modulo 9 cannot land on the minimum's own place, so both values survive:
        // with the minimum at 7 the maximum stands at 2.
        values[(extreme + 4) % values.size()] = 100;
        // Includes both ends: 0 feeds the whole series as one run, 9 feeds single values and then
        // an empty run.
        for (std::size_t split = 0; split <= values.size(); ++split) {
            Chart::CStatisticsAccumulator accumulator;
            for (std::size_t i = 0; i < split; ++i)
                accumulator.add(values[i]);
            accumulator.add(std::span<const double>(values).subspan(split));
            const SRangeStatistics stats = accumulator.result();
            const SRangeStatistics whole = StatisticsOf(values);
            EXPECT_EQ(stats.count, 9u);
            EXPECT_EQ(stats.min, -100);
            EXPECT_EQ(stats.max, 100);
            EXPECT_DOUBLE_EQ(stats.mean, whole.mean);
            EXPECT_DOUBLE_EQ(stats.rms, whole.rms);
        }
    }
}

// A run of values is counted lane by lane in blocks, each block first without looking for values
// that are no numbers and again with that test when its sums come out non-finite. The figures must
// be those of feeding the values one by one, bit for bit, wherever such values stand: in the first
// or a later block, several in one block, or none (and finite values whose squares overflow).
TEST(RangeStatisticsTest, BlocksWithAndWithoutNonFiniteValuesGiveTheFiguresOfOneByOne) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> base(20'003);
    std::uint32_t seed = 7;
    for (double& v : base) {
        // Unsigned arithmetic wraps at 2^32, and the fixed seed makes the series the same on every
        // run.
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits give -8000 to about 8777 in steps of a thousandth, mostly inexact in
        // binary, so adding in another order would tend to show in the last bits.
        v = static_cast<double>(seed >> 8) / 1e3 - 8000.0;
    }
    struct Spoil {
        std::size_t at;
        double value;
    };
    // Infinities of opposite sign sum to NaN, and 20'002 is the last index. 1e300 is finite but
    // its square overflows, so it must still be counted although the sum of squares is not finite.
    const std::vector<std::vector<Spoil>> cases = {{},
                                                   {{0, nan}},
                                                   {{5000, inf}},
                                                   {{5000, -inf}, {5001, inf}},
                                                   {{20'002, nan}},
                                                   {{4095, nan}, {4096, -inf}, {12'000, nan}},
                                                   {{100, 1e300}, {9000, -1e300}}};
    for (const auto& spoils : cases) {
        std::vector<double> values = base;
        for (const Spoil& s : spoils)
            values[s.at] = s.value;
        // With a start of 3 the first values go in singly, which shifts the run against the lanes.
        for (const std::size_t start : {std::size_t{0}, std::size_t{3}}) {
            Chart::CStatisticsAccumulator oneByOne;
            for (const double v : values)
                oneByOne.add(v);
            Chart::CStatisticsAccumulator inRuns;
            for (std::size_t i = 0; i < start; ++i)
                inRuns.add(values[i]);
            inRuns.add(std::span<const double>(values).subspan(start));
            const SRangeStatistics a = oneByOne.result();
            const SRangeStatistics b = inRuns.result();
            EXPECT_EQ(a.count, b.count);
            // Comparing the bits tells -0 from 0 and lets identical NaN figures match, which ==
            // would not.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(a.min), std::bit_cast<std::uint64_t>(b.min));
            EXPECT_EQ(std::bit_cast<std::uint64_t>(a.max), std::bit_cast<std::uint64_t>(b.max));
            EXPECT_EQ(std::bit_cast<std::uint64_t>(a.mean), std::bit_cast<std::uint64_t>(b.mean));
            EXPECT_EQ(std::bit_cast<std::uint64_t>(a.rms), std::bit_cast<std::uint64_t>(b.rms));
        }
    }
}

TEST(RangeStatisticsTest, SinglePrecisionValuesAsTheDataFileHoldsThem) {
    // These values are exact in float, so widening them to double changes nothing and min and max
    // can be compared exactly.
    const std::vector<float> values{1.5f, -2.5f, 4.0f};
    const SRangeStatistics stats = StatisticsOf(values);
    EXPECT_EQ(stats.count, 3u);
    EXPECT_EQ(stats.min, -2.5);
    EXPECT_EQ(stats.max, 4.0);
    EXPECT_DOUBLE_EQ(stats.mean, 1.0);
    EXPECT_DOUBLE_EQ(stats.rms, std::sqrt((2.25 + 6.25 + 16) / 3));
}

TEST(RangeStatisticsTest, AMillionEqualReadingsKeepTheirMeanInsideTheirRange) {
    // 0.1 has no exact binary form: a plain running sum drifts, but the mean of equal readings
    // must be the reading itself and may never leave [min, max].
    const std::vector<double> values(1'000'000, 0.1);
    const SRangeStatistics stats = StatisticsOf(values);
    // Min and max are both 0.1 here, so the two comparisons without tolerance force the mean to be
    // exactly that reading.
    EXPECT_GE(stats.mean, stats.min);
    EXPECT_LE(stats.mean, stats.max);
    EXPECT_NEAR(stats.rms, 0.1, 1e-12);
}

} // namespace
