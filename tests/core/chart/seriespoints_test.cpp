#include "core/chart/seriespoints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <vector>

namespace {

using Chart::CChunkedPoints;
constexpr std::size_t kChunk = CChunkedPoints::kChunkPoints;

CChunkedPoints Ramp(std::size_t count, double step = 0.5) {
    CChunkedPoints points;
    for (std::size_t i = 0; i < count; ++i)
        points.append(static_cast<double>(i) * step, -static_cast<double>(i));
    return points;
}

void ExpectRamp(const CChunkedPoints& points, std::size_t count, double step = 0.5) {
    ASSERT_EQ(points.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        ASSERT_EQ(points.time(i), static_cast<double>(i) * step) << i;
        ASSERT_EQ(points.value(i), -static_cast<double>(i)) << i;
    }
}

TEST(SeriesPointsTest, PointsReadBackAcrossChunkEdges) {
    for (std::size_t count :
         {std::size_t{0}, std::size_t{1}, kChunk - 1, kChunk, kChunk + 1, 3 * kChunk + 7}) {
        const CChunkedPoints points = Ramp(count);
        ExpectRamp(points, count);
        EXPECT_EQ(points.empty(), count == 0);
        if (count > 0) {
            EXPECT_EQ(points.back(),
                      (Chart::SPoint{static_cast<double>(count - 1) * 0.5, -double(count - 1)}));
            EXPECT_EQ(points.front(), (Chart::SPoint{0, 0}));
        }
    }
}

// Points taken in one go from a file's layout (time, value pairs of 32-bit reals) are those appended
// one by one, whether the series was empty or ended inside a chunk, for runs short and long (a
// long one takes its chunks in one block of memory).
TEST(SeriesPointsTest, PairsAppendedInOneGoAreThoseAppendedOneByOne) {
    for (const std::size_t before : {std::size_t{0}, std::size_t{100}, kChunk}) {
        for (const std::size_t count :
             {std::size_t{0}, std::size_t{1}, kChunk - 100, kChunk + 1, 70 * kChunk + 3}) {
            std::vector<float> pairs;
            CChunkedPoints oneByOne = Ramp(before);
            for (std::size_t i = 0; i < count; ++i) {
                const float time = static_cast<float>(i) * 0.25f;
                const float value = static_cast<float>(i % 1000) - 0.1f;
                pairs.push_back(time);
                pairs.push_back(value);
                oneByOne.append(time, value);
            }
            CChunkedPoints inOneGo = Ramp(before);
            inOneGo.appendPairs(pairs);
            ASSERT_EQ(inOneGo.size(), oneByOne.size());
            for (std::size_t i = 0; i < oneByOne.size(); ++i)
                ASSERT_EQ(inOneGo.point(i), oneByOne.point(i)) << before << " + " << count << ": " << i;
            for (std::size_t i = 0; i < inOneGo.size(); i += 1 + i / 3) {
                const std::span<const double> run = inOneGo.valueRun(i);
                ASSERT_GE(run.size(), 1u);
                ASSERT_LE(i + run.size(), inOneGo.size());
                EXPECT_EQ(run.front(), inOneGo.value(i));
                EXPECT_EQ(run.back(), inOneGo.value(i + run.size() - 1));
            }
            // A copy of it and the original still grow apart.
            CChunkedPoints copy = inOneGo;
            inOneGo.append(-1, -1);
            copy.append(-2, -2);
            EXPECT_EQ(inOneGo.back().value, -1);
            EXPECT_EQ(copy.back().value, -2);
            EXPECT_EQ(copy.size(), inOneGo.size());
        }
    }
}

// A save takes a copy while the measurement appends to the original: each side goes on alone, also
// when the copy was taken inside a partly filled chunk or right at a chunk's end.
TEST(SeriesPointsTest, ACopyAndItsOriginalGrowApart) {
    for (std::size_t count : {std::size_t{5}, kChunk, kChunk + 5, 2 * kChunk - 1}) {
        CChunkedPoints original = Ramp(count);
        CChunkedPoints copy = original;
        for (std::size_t i = count; i < count + kChunk + 3; ++i)
            original.append(static_cast<double>(i) * 0.5, -static_cast<double>(i));
        ExpectRamp(copy, count);
        ExpectRamp(original, count + kChunk + 3);
        copy.append(1e9, 1e9);
        ExpectRamp(original, count + kChunk + 3);
        EXPECT_EQ(copy.back().time, 1e9);
        copy = original;
        original.clear();
        EXPECT_TRUE(original.empty());
        ExpectRamp(copy, count + kChunk + 3);
    }
}

TEST(SeriesPointsTest, LowerBoundFindsTheFirstPointNotBefore) {
    CChunkedPoints points; // times 0, 1, 1, 1, 2, 3, ... with a run of equal times
    points.append(0, 0);
    points.append(1, 0);
    points.append(1, 0);
    points.append(1, 0);
    for (int t = 2; t < 10'000; ++t)
        points.append(t, 0);
    const struct {
        double time;
        std::size_t expected;
    } table[] = {{-5, 0}, {0, 0},         {0.5, 1},         {1, 1},       {1.5, 4},
                 {2, 4},  {9999, 10'001}, {9999.5, 10'002}, {1e9, 10'002}};
    for (const auto& row : table) {
        EXPECT_EQ(points.lowerBound(row.time), row.expected) << row.time;
        for (std::size_t from :
             {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{5000}, std::size_t{20'000}})
            EXPECT_EQ(points.lowerBoundFrom(from, row.time), row.expected) << row.time << " from " << from;
    }
    EXPECT_EQ(CChunkedPoints().lowerBound(1), 0u);
    EXPECT_EQ(CChunkedPoints().lowerBoundFrom(3, 1), 0u);
}

// Times out of order (a damaged file) give answers of no meaning, but always inside the series.
TEST(SeriesPointsTest, SearchesOnDisorderedTimesStayInside) {
    CChunkedPoints points;
    std::uint32_t seed = 7;
    for (int i = 0; i < 5000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        points.append((seed >> 8) % 1000 - 500.0, 0);
    }
    points.append(std::nan(""), 0);
    for (double t : {-1000.0, -3.0, 0.0, 17.0, 1000.0, std::nan("")}) {
        EXPECT_LE(points.lowerBound(t), points.size());
        for (std::size_t from : {std::size_t{0}, std::size_t{2500}, std::size_t{9999}})
            EXPECT_LE(points.lowerBoundFrom(from, t), points.size());
    }
}

} // namespace
