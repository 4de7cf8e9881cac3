#include "core/chart/seriesline.h"
#include "core/chart/seriesstore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using Chart::CSeriesStore;
using Chart::SPageSpan;
using Chart::SPoint;

std::uint32_t Next(std::uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
}

CSeriesStore Noise(std::size_t count, std::uint32_t seed, double step = 0.01) {
    CSeriesStore store;
    for (std::size_t i = 0; i < count; ++i)
        store.append(static_cast<double>(i) * step, static_cast<double>(Next(seed) % 20001) - 10000.0);
    return store;
}

// The extremes of any range are those a walk over the range finds, for ranges that start and end
// inside blocks, on block edges, and span several levels.
TEST(MinMaxPyramidTest, ExtremesOfARangeAreThoseOfEveryPointInIt) {
    const std::size_t count = 70'000;
    const CSeriesStore store = Noise(count, 99);
    const Chart::CChunkedPoints& points = store.points();
    std::uint32_t seed = 5;
    std::vector<std::pair<std::size_t, std::size_t>> ranges = {
        {0, 1},      {0, 16},    {0, 256},           {15, 17},      {16, 4096},
        {1, 65'536}, {0, count}, {count - 1, count}, {4095, 65'537}};
    for (int i = 0; i < 300; ++i) {
        const std::size_t a = Next(seed) % count;
        const std::size_t length = 1 + Next(seed) % (i % 3 == 0 ? 40 : 20'000);
        ranges.emplace_back(a, std::min(count, a + length));
    }
    for (const auto& [begin, end] : ranges) {
        std::size_t minAt = begin, maxAt = begin;
        for (std::size_t k = begin; k < end; ++k) {
            if (points.value(k) < points.value(minAt))
                minAt = k;
            if (points.value(k) > points.value(maxAt))
                maxAt = k;
        }
        const Chart::SExtremes found = store.extremes(begin, end);
        ASSERT_EQ(points.value(found.minAt), points.value(minAt)) << begin << ".." << end;
        ASSERT_EQ(points.value(found.maxAt), points.value(maxAt)) << begin << ".." << end;
        ASSERT_TRUE(found.minAt >= begin && found.minAt < end);
        ASSERT_TRUE(found.maxAt >= begin && found.maxAt < end);
    }
}

TEST(MinMaxPyramidTest, NaNIsNeverAnExtreme) {
    CSeriesStore store;
    for (int i = 0; i < 300; ++i)
        store.append(i, i == 40 ? -5.0 : (i == 200 ? 9.0 : std::nan("")));
    const Chart::SExtremes found = store.extremes(0, 300);
    EXPECT_EQ(found.minAt, 40u);
    EXPECT_EQ(found.maxAt, 200u);
    const Chart::SExtremes none = store.extremes(50, 190);
    EXPECT_TRUE(none.minAt >= 50 && none.minAt < 190);
}

// A store made from points read elsewhere (a file) answers exactly as one that took them one by
// one: the same extremes at the same places, for series ending inside a block, on a block's edge,
// on a chunk's edge and within one, NaNs included.
TEST(MinMaxPyramidTest, APyramidBuiltInOneGoMatchesOneBuiltPointByPoint) {
    for (const std::size_t count :
         {std::size_t{0}, std::size_t{7}, std::size_t{16}, std::size_t{4095}, std::size_t{4096},
          std::size_t{70'000}, std::size_t{65'536 + 4096 + 17}}) {
        std::uint32_t seed = 17;
        CSeriesStore oneByOne;
        Chart::CChunkedPoints points;
        for (std::size_t i = 0; i < count; ++i) {
            const double value = i % 997 == 5 ? std::nan("") : static_cast<double>(Next(seed) % 200) - 100.0;
            oneByOne.append(static_cast<double>(i), value);
            points.append(static_cast<double>(i), value);
        }
        const CSeriesStore inOneGo(points);
        std::vector<std::pair<std::size_t, std::size_t>> ranges = {{0, count}};
        for (int i = 0; i < 200 && count > 0; ++i) {
            const std::size_t a = Next(seed) % count;
            ranges.emplace_back(a, std::min(count, a + 1 + Next(seed) % 30'000));
        }
        for (const auto& [begin, end] : ranges) {
            if (begin >= end)
                continue;
            const Chart::SExtremes expected = oneByOne.extremes(begin, end);
            const Chart::SExtremes found = inOneGo.extremes(begin, end);
            ASSERT_EQ(found.minAt, expected.minAt) << count << ": " << begin << ".." << end;
            ASSERT_EQ(found.maxAt, expected.maxAt) << count << ": " << begin << ".." << end;
        }
        // Both go on growing alike.
        CSeriesStore grown = inOneGo;
        for (std::size_t i = count; i < count + 40; ++i) {
            grown.append(static_cast<double>(i), static_cast<double>(i % 7));
            oneByOne.append(static_cast<double>(i), static_cast<double>(i % 7));
        }
        const std::size_t all = count + 40;
        EXPECT_EQ(grown.extremes(0, all).minAt, oneByOne.extremes(0, all).minAt);
        EXPECT_EQ(grown.extremes(0, all).maxAt, oneByOne.extremes(0, all).maxAt);
        EXPECT_EQ(grown.extremes(count > 3 ? count - 3 : 0, all).maxAt,
                  oneByOne.extremes(count > 3 ? count - 3 : 0, all).maxAt);
    }
}

// What each pixel column of a page covers: the lowest and highest value among the points in it.
struct ColumnCover {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    int points = 0;
};
std::vector<ColumnCover> Covers(const std::vector<SPoint>& points, const SPageSpan& page) {
    std::vector<ColumnCover> covers(static_cast<std::size_t>(page.columns) + 1);
    const double width = (page.upper - page.lower) / page.columns;
    for (const SPoint& p : points) {
        const double column = std::floor((p.time - page.lower) / width + 0.5);
        if (column < 0 || column > page.columns)
            continue;
        ColumnCover& c = covers[static_cast<std::size_t>(column)];
        c.low = std::min(c.low, p.value);
        c.high = std::max(c.high, p.value);
        ++c.points;
    }
    return covers;
}

TEST(SeriesStoreTest, APageOfManyPointsDrawsEachColumnsExtremesAndItsNeighbours) {
    const CSeriesStore store = Noise(200'000, 3);
    std::vector<SPoint> all;
    for (std::size_t i = 0; i < store.points().size(); ++i)
        all.push_back(store.points().point(i));
    for (const SPageSpan page : {SPageSpan{0, 1999.99, 1000}, SPageSpan{123.456, 789.01, 333},
                                 SPageSpan{-50, 3000, 1200}, SPageSpan{500.005, 520.5, 700}}) {
        std::vector<SPoint> drawn;
        store.pagePoints(page, drawn);
        EXPECT_LE(drawn.size(), 4u * static_cast<std::size_t>(page.columns) + 6) << page.lower;
        EXPECT_TRUE(std::is_sorted(drawn.begin(), drawn.end(),
                                   [](const SPoint& a, const SPoint& b) { return a.time < b.time; }));
        // Drawing every point means every point QCustomPlot draws: those of the page and one on
        // either side.
        const auto [first, end] = store.pageRange(page.lower, page.upper);
        const auto expected = Covers(std::vector<SPoint>(all.begin() + static_cast<std::ptrdiff_t>(first),
                                                         all.begin() + static_cast<std::ptrdiff_t>(end)),
                                     page);
        const auto got = Covers(drawn, page);
        for (std::size_t c = 0; c < expected.size(); ++c) {
            ASSERT_EQ(got[c].low, expected[c].low) << page.lower << " column " << c;
            ASSERT_EQ(got[c].high, expected[c].high) << page.lower << " column " << c;
        }
        // The line runs on past both edges, as it does when every point is drawn.
        EXPECT_EQ(drawn.front(), store.points().point(first));
        EXPECT_EQ(drawn.back(), store.points().point(end - 1));
    }
}

TEST(SeriesStoreTest, APageOfFewPointsDrawsThemAll) {
    const CSeriesStore store = Noise(10'000, 8, 1.0); // a point every second
    std::vector<SPoint> drawn;
    store.pagePoints({100, 160, 1000}, drawn);
    ASSERT_EQ(drawn.size(), 63u); // 100 to 160 and one on either side
    for (std::size_t i = 0; i < drawn.size(); ++i)
        EXPECT_EQ(drawn[i], store.points().point(99 + i));
}

TEST(SeriesStoreTest, NothingToDrawGivesNoPoints) {
    std::vector<SPoint> drawn{{1, 1}};
    CSeriesStore().pagePoints({0, 60, 1000}, drawn);
    EXPECT_TRUE(drawn.empty());
    const CSeriesStore store = Noise(100, 1);
    store.pagePoints({5, 5, 1000}, drawn); // a page of no width
    EXPECT_TRUE(drawn.empty());
    store.pagePoints({0, 60, 0}, drawn);
    EXPECT_TRUE(drawn.empty());
    store.pagePoints({100, 160, 1000}, drawn); // after the data: only the last point, to enter from
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0], store.points().back());
}

// A damaged file's times in any order, NaN among them: what is drawn stays bounded.
TEST(SeriesStoreTest, DisorderedTimesDrawABoundedSet) {
    Chart::CChunkedPoints points;
    std::uint32_t seed = 11;
    for (int i = 0; i < 50'000; ++i)
        points.append(i % 97 == 0 ? std::nan("") : static_cast<double>(Next(seed) % 10'000), i);
    const CSeriesStore store(std::move(points));
    std::vector<SPoint> drawn;
    const SPageSpan page{0, 10'000, 500};
    store.pagePoints(page, drawn);
    // About four points per pixel column (there are columns + 1) and one on either side, however
    // many of the 50 000 points fall in view.
    EXPECT_FALSE(drawn.empty());
    EXPECT_LE(drawn.size(), 4u * static_cast<std::size_t>(page.columns + 1) + 2u);
}

} // namespace

TEST(SeriesLine, ABreakLandsBeforeTheNextPointAndEveryChangeButAnAppendCountsUp) {
    Chart::SeriesLine line;
    line.breakLine(); // nothing to break yet
    line.append(1.0, 1.0);
    const std::uint64_t afterAppend = line.revision();
    line.append(2.0, 2.0);
    EXPECT_EQ(line.revision(), afterAppend);
    EXPECT_TRUE(line.breaks().empty());
    line.breakLine();
    line.append(5.0, 3.0);
    EXPECT_EQ(line.breaks(), std::vector<double>{5.0});
    EXPECT_GT(line.revision(), afterAppend);
    const std::uint64_t afterBreak = line.revision();
    line.replace(Chart::CSeriesStore{});
    EXPECT_TRUE(line.points().empty());
    EXPECT_TRUE(line.breaks().empty());
    EXPECT_GT(line.revision(), afterBreak);
    const std::uint64_t afterReplace = line.revision();
    line.clear();
    EXPECT_GT(line.revision(), afterReplace);
}
