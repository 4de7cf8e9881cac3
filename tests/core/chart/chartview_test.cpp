/*
 * Exercises CChartView, which computes the axis ranges of a chart over time and keeps the window
 * width, the lead, the page start and a maximum per quantity. The paging methods are const and
 * merely return a range; the caller reports it back through scrolled(), which sets the page start
 * and decides whether the newest point is still followed. A live experiment asks following() and
 * needsFollow() for each new time, then calls lastPage(), or fitAll() while fitting. Horizontal
 * zoom and fit return nothing when they leave the page as it is.
 */
#include "core/chart/chartview.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <vector>

namespace Chart {
// GoogleTest finds this by argument-dependent lookup, so it must stand in the namespace of
// SAxisRange; a type without any printer is shown as raw bytes.
void PrintTo(const SAxisRange& r, std::ostream* os) {
    *os << "[" << r.lower << ", " << r.upper << "]";
}
} // namespace Chart

namespace {

using Chart::CChartView;
using Chart::Quantity;
using Chart::SAxisRange;
using Chart::SChartRanges;

void ExpectRange(const SAxisRange& actual, double lower, double upper) {
    EXPECT_DOUBLE_EQ(actual.lower, lower);
    EXPECT_DOUBLE_EQ(actual.upper, upper);
}

// A view whose initial window has the given width.
CChartView ViewWithWindow(double window) {
    SChartRanges options;
    options.time = window;
    return CChartView(options);
}

TEST(ChartViewTest, InitialScaleTakesTheOptionValues) {
    SChartRanges options{1000, 500, 200, 30, false};
    CChartView view;
    // Moves the page away first, so that the start at 0 below is the work of the restore and not
    // the initial state.
    view.scrolled({94, 154}, 100);
    ExpectRange(view.restoreInitialScale(options), 0, 30);
    EXPECT_DOUBLE_EQ(view.window(), 30);
    // The lead is a tenth of the window, here 0.1 times 30.
    EXPECT_DOUBLE_EQ(view.lead(), 3);
    EXPECT_TRUE(view.following());
    EXPECT_EQ(view.ranges(), (Chart::SQuantityRanges{1000, 500, 200}));
}

TEST(ChartViewTest, DefaultsAreThoseOfTheOptions) {
    const CChartView view;
    EXPECT_DOUBLE_EQ(view.window(), 60);
    EXPECT_DOUBLE_EQ(view.lead(), 6);
    EXPECT_DOUBLE_EQ(view.pageStart(), 0);
    EXPECT_EQ(view.quantity(), Quantity::Torque);
    EXPECT_EQ(view.ranges(), (Chart::SQuantityRanges{2500, 1200, 3600}));
}

struct ZoomCase {
    double window;
    bool zoomIn;
    std::optional<double> newWindow; // nothing: the zoom does nothing
};
void PrintTo(const ZoomCase& c, std::ostream* os) {
    *os << c.window << (c.zoomIn ? " in" : " out");
}

class HorizontalZoomTest : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(HorizontalZoomTest, StepsTheWindowWithinItsLimits) {
    const ZoomCase c = GetParam();
    CChartView view = ViewWithWindow(c.window);
    const double leadBefore = view.lead();
    // The left end at 20 must stay in place while the window changes to its right.
    const std::optional<SAxisRange> bottom = view.zoomHorizontal({20, 20 + c.window}, c.zoomIn);
    if (!c.newWindow) {
        EXPECT_FALSE(bottom.has_value());
        EXPECT_DOUBLE_EQ(view.window(), c.window);
        EXPECT_DOUBLE_EQ(view.lead(), leadBefore);
        return;
    }
    ASSERT_TRUE(bottom.has_value());
    // The factor 0.8333333333333333 is a rounded 1/1.2, so 3600 need not give 3000 to the last
    // bit; the tolerance grows with the window.
    EXPECT_NEAR(view.window(), *c.newWindow, 1e-9 * *c.newWindow);
    EXPECT_DOUBLE_EQ(view.lead(), 0.1 * view.window());
    ExpectRange(*bottom, 20, 20 + view.window());
}

// The limit is tested on the window before the zoom, not on the result: at 3600 or more zooming
// out does nothing, yet 3500 may go to 4200; at 0.1 or less zooming in does nothing, yet 0.11 goes
// to about 0.092.
INSTANTIATE_TEST_SUITE_P(Table, HorizontalZoomTest,
                         ::testing::Values(ZoomCase{3600, false, std::nullopt}, //
                                           ZoomCase{3600, true, 3000},          //
                                           ZoomCase{4200, false, std::nullopt}, //
                                           ZoomCase{0.1, true, std::nullopt},   //
                                           ZoomCase{0.05, true, std::nullopt},  //
                                           ZoomCase{0.1, false, 0.12},          //
                                           ZoomCase{3000, false, 3600},         //
                                           ZoomCase{3500, false, 4200},         //
                                           ZoomCase{0.11, true, 0.11 * 0.8333333333333333},
                                           ZoomCase{60, true, 50}, //
                                           ZoomCase{60, false, 72}));

enum class Page { First, Previous, Next, Last };

// The bottom range matters for Previous and Next alone, lastTime for Last alone.
struct PageCase {
    Page page;
    double window;
    SAxisRange bottom;
    double lastTime;
    SAxisRange expected;
};
void PrintTo(const PageCase& c, std::ostream* os) {
    *os << "page " << static_cast<int>(c.page) << " window " << c.window << " from " << c.bottom.lower
        << " last " << c.lastTime;
}

class PagingTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(PagingTest, GivesTheNextBottomRange) {
    const PageCase c = GetParam();
    const CChartView view = ViewWithWindow(c.window);
    SAxisRange result;
    switch (c.page) {
    case Page::First:
        result = view.firstPage();
        break;
    case Page::Previous:
        result = view.previousPage(c.bottom);
        break;
    case Page::Next:
        result = view.nextPage(c.bottom);
        break;
    case Page::Last:
        result = view.lastPage(c.lastTime);
        break;
    }
    ExpectRange(result, c.expected.lower, c.expected.upper);
}

// Previous stops at 0: from 30 a step of 60 would reach -30, so the page is 0 to 60. Last puts the
// newest point one lead from the left: 100 minus 6 gives 94 to 154, with a window of 10 the lead
// is 1 and the page starts at 99, and 3 minus 6 is held at 0.
INSTANTIATE_TEST_SUITE_P(Table, PagingTest,
                         ::testing::Values(PageCase{Page::First, 60, {300, 360}, 400, {0, 60}},
                                           PageCase{Page::Previous, 60, {0, 60}, 0, {0, 60}},
                                           PageCase{Page::Previous, 60, {30, 90}, 0, {0, 60}},
                                           PageCase{Page::Previous, 60, {100, 160}, 0, {40, 100}},
                                           PageCase{Page::Next, 60, {0, 60}, 0, {60, 120}},
                                           PageCase{Page::Next, 60, {94, 154}, 0, {154, 214}},
                                           PageCase{Page::Last, 60, {0, 60}, 100, {94, 154}},
                                           PageCase{Page::Last, 60, {0, 60}, 3, {0, 60}},
                                           PageCase{Page::Last, 60, {0, 60}, 0, {0, 60}},
                                           PageCase{Page::Last, 10, {0, 10}, 100, {99, 109}}));

struct ScrollCase {
    SAxisRange bottom;
    double lastTime;
    bool following;
};
void PrintTo(const ScrollCase& c, std::ostream* os) {
    *os << c.bottom.lower << ".." << c.bottom.upper << " last " << c.lastTime;
}

class ScrollTest : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(ScrollTest, FollowsOnlyWhileTheNewestPointIsOnThePage) {
    const ScrollCase c = GetParam();
    CChartView view;
    view.scrolled(c.bottom, c.lastTime);
    EXPECT_DOUBLE_EQ(view.pageStart(), c.bottom.lower);
    EXPECT_EQ(view.following(), c.following);
}

// The page includes its left edge but not its right one: a newest point at 0 on the page 0 to 60
// is followed, one at 60 is not.
INSTANTIATE_TEST_SUITE_P(Table, ScrollTest,
                         ::testing::Values(ScrollCase{{0, 60}, 0, true},       //
                                           ScrollCase{{0, 60}, 59.9, true},    //
                                           ScrollCase{{0, 60}, 60, false},     //
                                           ScrollCase{{94, 154}, 100, true},   //
                                           ScrollCase{{100, 160}, 99.9, false} //
                                           ));

TEST(ChartViewTest, FollowStepStartsWhenTheNewestPointReachesTheRightEdge) {
    CChartView view;
    view.scrolled({40, 100}, 50);
    EXPECT_FALSE(view.needsFollow(99.99));
    // The edge itself counts: 40 plus the window of 60 is 100.
    EXPECT_TRUE(view.needsFollow(100));
}

TEST(ChartViewTest, FollowingAReadingPerSecondKeepsItOneLeadFromTheLeft) {
    CChartView view;
    SAxisRange bottom = view.restoreInitialScale({});
    std::vector<double> pageStarts;
    for (int t = 0; t <= 200; ++t) {
        // Both questions are needed: following() tells whether the newest point was on the page at
        // the last scroll, needsFollow() whether it has now reached the right edge. The first step
        // comes at 60 and gives 54 to 114, the next ones come at 114 and 168, and 200 is still
        // left of 222.
        if (view.following() && view.needsFollow(t)) {
            bottom = view.lastPage(t);
            // Without this report the view would keep the old page start and ask for a step again
            // at each further second.
            view.scrolled(bottom, t);
            pageStarts.push_back(bottom.lower);
        }
    }
    EXPECT_EQ(pageStarts, (std::vector<double>{54, 108, 162}));
    ExpectRange(bottom, 162, 222);
    EXPECT_TRUE(view.following());

    // Paging back leaves the newest point behind; the follow step must not bring it back.
    bottom = view.previousPage(bottom);
    // The page is now 102 to 162, so the newest point at 200 lies beyond it and following stops.
    view.scrolled(bottom, 200);
    EXPECT_FALSE(view.following());
}

TEST(ChartViewTest, RestoringTheScaleLetsANewExperimentBeFollowedFromItsStart) {
    CChartView view;
    view.scrolled({94, 154}, 100);
    view.restoreInitialScale({});
    EXPECT_DOUBLE_EQ(view.pageStart(), 0);
    // Page start 0 plus the default window of 60 puts the edge at 60, no longer at 154.
    EXPECT_TRUE(view.needsFollow(60));
}

struct LeftCase {
    Quantity quantity;
    bool negativePower;
    SAxisRange expected;
};
void PrintTo(const LeftCase& c, std::ostream* os) {
    *os << "quantity " << static_cast<int>(c.quantity) << (c.negativePower ? " negative" : "");
}

class LeftRangeTest : public ::testing::TestWithParam<LeftCase> {};

TEST_P(LeftRangeTest, IsThatOfTheQuantity) {
    const LeftCase c = GetParam();
    CChartView view;
    ExpectRange(view.select(c.quantity, c.negativePower), c.expected.lower, c.expected.upper);
    EXPECT_EQ(view.quantity(), c.quantity);
}

// Torque is mirrored about 0 whatever the flag says, and speed starts at -10 even with the flag
// set; for power the flag picks between -10 and the mirrored maximum as the lower end.
INSTANTIATE_TEST_SUITE_P(Table, LeftRangeTest,
                         ::testing::Values(LeftCase{Quantity::Torque, false, {-2500, 2500}},
                                           LeftCase{Quantity::Torque, true, {-2500, 2500}},
                                           LeftCase{Quantity::Speed, true, {-10, 1200}},
                                           LeftCase{Quantity::Power, false, {-10, 3600}},
                                           LeftCase{Quantity::Power, true, {-3600, 3600}}));

TEST(ChartViewTest, VerticalRangesAreInSinglePrecision) {
    SChartRanges options;
    options.moment = 1234.56789;
    CChartView view(options);
    const float single = 1234.56789f;
    // Floats near 1234 lie about 0.00012 apart, so the unrounded double 1234.56789 would not pass
    // here.
    ExpectRange(view.leftRange(Quantity::Torque, false), -single, single);
}

TEST(ChartViewTest, VerticalZoomIsKeptPerQuantityUntilTheScaleIsRestored) {
    CChartView view;
    SAxisRange left = view.select(Quantity::Speed, false);
    // Both ends are scaled by the factor, so the returned lower end is about -8.33; what the view
    // keeps is the maximum, and that as a float.
    left = view.zoomVertical(left, true);
    ExpectRange(left, -10 * 0.8333333333333333, 1200 * 0.8333333333333333);
    EXPECT_DOUBLE_EQ(view.ranges().speed, static_cast<float>(1200 * 0.8333333333333333));

    ExpectRange(view.select(Quantity::Torque, false), -2500, 2500);
    // Back in the speed view the zoomed maximum stays, the lower end is -10 again.
    ExpectRange(view.select(Quantity::Speed, false), -10, static_cast<float>(1000.0));

    left = view.select(Quantity::Power, true);
    // The mirrored range grows by 1.2 to 4320 on both sides, and the torque maximum must not move
    // with it.
    ExpectRange(view.zoomVertical(left, false), -3600 * 1.2, 3600 * 1.2);
    EXPECT_DOUBLE_EQ(view.ranges().torque, 2500);

    view.restoreInitialScale({});
    EXPECT_EQ(view.ranges(), (Chart::SQuantityRanges{2500, 1200, 3600}));
}

TEST(ChartViewTest, FitAllShowsTheWholeSpanAndKeepsLeadAndFollowing) {
    CChartView view;
    view.scrolled({0, 60}, 100);
    ASSERT_FALSE(view.following());
    const std::optional<SAxisRange> bottom = view.fitAll({5, 100});
    ASSERT_TRUE(bottom.has_value());
    ExpectRange(*bottom, 5, 100);
    EXPECT_DOUBLE_EQ(view.window(), 95);
    // The lead stays at 6 instead of a tenth of 95, and following stays off although the point at
    // 100 is now within the fitted span.
    EXPECT_DOUBLE_EQ(view.lead(), 6);
    EXPECT_FALSE(view.following());
}

TEST(ChartViewTest, AFitWhileFollowingGrowsWithTheExperimentUntilThePageIsMoved) {
    CChartView view;
    ASSERT_TRUE(view.following());
    ASSERT_TRUE(view.fitAll({0, 100}).has_value());
    // The newest point lies on the right edge of a fitted page, so here the edge must not count:
    // 100 asks for nothing, while in plain following a point on the edge does. Otherwise a fit
    // would at once ask for the next one.
    EXPECT_TRUE(view.fitting());
    EXPECT_TRUE(view.following());
    // The newest point on the fitted page's right edge needs nothing; a later one a new fit.
    EXPECT_FALSE(view.needsFollow(100));
    EXPECT_TRUE(view.needsFollow(100.5));
    ASSERT_TRUE(view.fitAll({0, 100.5}).has_value());
    EXPECT_DOUBLE_EQ(view.window(), 100.5);

    // Each of these ends the fitting: paging, a pan (both report the scroll), a zoom, a restore.
    const std::function<void(CChartView&)> ends[] = {
        [](CChartView& v) {
            // The fitted page starts at 0 already, so previousPage() gives 0 to 100; the report
            // through scrolled() is what ends the fitting.
            v.scrolled(v.previousPage({0, 100.5}), 100.5);
        },
        [](CChartView& v) {
            v.scrolled({10, 110.5}, 100.5);
        },
        [](CChartView& v) {
            v.zoomHorizontal({0, 100.5}, true);
        },
        [](CChartView& v) { v.restoreInitialScale({}); },
    };
    for (const auto& end : ends) {
        // A fresh view for each way, so that one that ends the fitting cannot hide another that
        // does not.
        CChartView v;
        ASSERT_TRUE(v.fitAll({0, 100}).has_value());
        end(v);
        EXPECT_FALSE(v.fitting());
    }
    // A vertical zoom leaves the time axis, and the fitting, alone.
    view.zoomVertical({-2500, 2500}, true);
    EXPECT_TRUE(view.fitting());
}

// Both spans would give a window of 0, the second one being that of a single point at 7; the
// answer is nothing and the window stays at 60.
TEST(ChartViewTest, FitAllOfASpanWithoutWidthLeavesThePage) {
    for (const Chart::STimeSpan span : {Chart::STimeSpan{0, 0}, Chart::STimeSpan{7, 7}}) {
        CChartView view;
        EXPECT_FALSE(view.fitAll(span).has_value());
        EXPECT_DOUBLE_EQ(view.window(), 60);
    }
}

struct SpanCase {
    std::vector<Chart::SSeriesExtent> extents;
    Chart::STimeSpan expected;
};
void PrintTo(const SpanCase& c, std::ostream* os) {
    *os << c.extents.size() << " series to " << c.expected.first << ".." << c.expected.last;
}

class SpanTest : public ::testing::TestWithParam<SpanCase> {};

TEST_P(SpanTest, CoversTheSeriesWithPoints) {
    const SpanCase& c = GetParam();
    EXPECT_EQ(Chart::SpanOf(c.extents), c.expected);
}

// The span runs from the smallest first to the largest last, but its end is not below 0: -3 to -1
// becomes -3 to 0, and no series at all gives 0 to 0.
INSTANTIATE_TEST_SUITE_P(Table, SpanTest,
                         ::testing::Values(SpanCase{{}, {0, 0}},                          //
                                           SpanCase{{{5, 10}}, {5, 10}},                  //
                                           SpanCase{{{5, 10}, {2, 8}, {7, 30}}, {2, 30}}, //
                                           SpanCase{{{-3, -1}}, {-3, 0}},                 //
                                           SpanCase{{{0.5, 0.5}, {0.25, 0.75}}, {0.25, 0.75}}));

} // namespace
