/*
 * Checks how CControlChart pages, zooms and follows the time axis, and which series, range and
 * title each quantity gets. The tests call its commands and read the outcome from the plot's axes
 * and from View(), which must agree. The options, units and speed title are fetched through the
 * fixture's callbacks, so a changed value counts from the next command that uses it. The expected
 * numbers come from a default window of 60 s, a lead of a tenth of the window (6 s) and a zoom
 * factor of 1.2.
 */
#include "chartfixture.h"

#include "core/chart/chartseries.h"

namespace {

using ControlChartTest = ChartFixture;

// Returns the indices in ascending order, so comparing with a one-element vector also proves that
// no other series is visible.
std::vector<int> VisibleSeries(const QCustomPlot& plot) {
    std::vector<int> visible;
    for (int i = 0; i < plot.graphCount(); ++i)
        if (plot.graph(i)->visible())
            visible.push_back(i);
    return visible;
}

TEST_F(ControlChartTest, ConstructionClearsTheChartAndAllowsHorizontalPanningOnly) {
    AddReadings(0, 5, 1);
    ChartGraph(plot.get(), Chart::kMarkerSeries)->addPoint(1, 1);
    plot->yAxis2->setVisible(true);
    // A second controller on the same plot, without sources. The points and the visible right axis
    // set up above give its constructor something to undo, and as Reset is not called on it, no
    // graph is shown yet.
    CControlChart fresh(plot.get());
    for (int i = 0; i < plot->graphCount(); ++i) {
        EXPECT_TRUE(ChartPoints(plot.get(), i).empty()) << i;
        EXPECT_FALSE(plot->graph(i)->visible()) << i;
    }
    EXPECT_TRUE(plot->xAxis->visible());
    EXPECT_TRUE(plot->yAxis->visible());
    EXPECT_FALSE(plot->yAxis2->visible());
    EXPECT_EQ(plot->interactions(), QCP::Interactions(QCP::iRangeDrag));
    EXPECT_EQ(plot->axisRect()->rangeDrag(), Qt::Horizontal);
    EXPECT_EQ(plot->axisRect()->rangeZoom(), Qt::Orientations());
    // Wide lines of long experiments are drawn segment by segment (see the replot benchmark).
    EXPECT_TRUE(plot->plottingHints().testFlag(QCP::phFastPolylines));
}

TEST_F(ControlChartTest, ResetShowsTorqueAtTheInitialScale) {
    control->ShowPowerChart();
    AddReadings(0, 100, 1);
    control->LastPage();
    // The first value becomes the torque limit and the fourth the window: after Reset the axes
    // must read ±1000 and 0 to 30 s, with a lead of 30 / 10 = 3 s.
    options = {1000, 500, 200, 30, false};
    control->Reset();
    EXPECT_EQ(control->Quantity(), 0);
    EXPECT_EQ(VisibleSeries(*plot), std::vector<int>{0});
    EXPECT_TRUE(ChartPoints(plot.get(), 0).empty());
    expectBottom(0, 30);
    expectLeft(-1000, 1000);
    EXPECT_EQ(plot->yAxis->label(), QStringLiteral("Крутящий момент, Нм"));
    EXPECT_DOUBLE_EQ(control->View().window(), 30);
    EXPECT_DOUBLE_EQ(control->View().lead(), 3);
    EXPECT_TRUE(control->IsFollowing());
}

// One command with the option and unit it runs under, and the view it must produce. The member
// pointer lets a single test body serve all three Show methods.
struct QuantityCase {
    void (CControlChart::*show)();
    bool negativePower;
    int unitScale;
    int quantity;
    int series;
    Chart::SAxisRange left;
    const char* title;
};

// GoogleTest finds this by argument-dependent lookup and uses it to name a failing case; without
// it the parameter would be printed as raw bytes.
void PrintTo(const QuantityCase& c, std::ostream* os) {
    *os << "quantity " << c.quantity << (c.negativePower ? " negative" : "") << " scale " << c.unitScale;
}

class QuantityViewTest : public ChartFixture, public ::testing::WithParamInterface<QuantityCase> {};

TEST_P(QuantityViewTest, ShowsOneSeriesWithItsRangeAndTitle) {
    const QuantityCase c = GetParam();
    options.negativePower = c.negativePower;
    units.unitScale = c.unitScale;
    // Hidden beforehand so that the last check can tell which commands make the axis visible
    // themselves.
    plot->yAxis->setVisible(false);
    (control.get()->*c.show)();
    EXPECT_EQ(control->Quantity(), c.quantity);
    EXPECT_EQ(VisibleSeries(*plot), std::vector<int>{c.series});
    expectLeft(c.left.lower, c.left.upper);
    EXPECT_EQ(plot->yAxis->label(), QString::fromUtf8(c.title));
    // Torque leaves the left axis as it is; speed and power make it visible.
    EXPECT_EQ(plot->yAxis->visible(), c.quantity != 0);
}

// Power starts at -10 unless negativePower mirrors the range, while torque is symmetric even
// without that option. The unit scales 0, 1 and 2 turn the power title into мВт, Вт and кВт.
INSTANTIATE_TEST_SUITE_P(
    Table, QuantityViewTest,
    ::testing::Values(
        QuantityCase{&CControlChart::ShowTorqueChart, false, 1, 0, 0, {-2500, 2500}, "Крутящий момент, Нм"},
        QuantityCase{&CControlChart::ShowSpeedChart, false, 1, 1, 8, {-10, 1200}, "Частота вращения, об/мин"},
        QuantityCase{&CControlChart::ShowPowerChart, false, 1, 2, 4, {-10, 3600}, "Мощность, Вт"},
        QuantityCase{&CControlChart::ShowPowerChart, true, 2, 2, 4, {-3600, 3600}, "Мощность, кВт"},
        QuantityCase{&CControlChart::ShowPowerChart, false, 0, 2, 4, {-10, 3600}, "Мощность, мВт"}));

TEST_F(ControlChartTest, RefreshQuantityRebuildsTheTitleInTheNewLanguage) {
    control->ShowSpeedChart();
    speedTitle = QStringLiteral("Speed, rpm");
    control->RefreshQuantity();
    EXPECT_EQ(plot->yAxis->label(), QStringLiteral("Speed, rpm"));
    EXPECT_EQ(control->Quantity(), 1);

    units = {QStringLiteral("Сила"), QStringLiteral("кН"), 2};
    // The torque title joins the two texts of the units as they are; the scale of 2 does not alter
    // it.
    control->ShowTorqueChart();
    EXPECT_EQ(plot->yAxis->label(), QStringLiteral("Сила, кН"));
}

TEST_F(ControlChartTest, GridIsSwitchedOnTheLeftAndBottomAxesOnly) {
    // Switched on first, so the check below shows that SetGrid hides the right grid, even when
    // called with true.
    plot->yAxis2->grid()->setVisible(true);
    for (const bool on : {false, true}) {
        control->SetGrid(on);
        EXPECT_EQ(plot->xAxis->grid()->visible(), on);
        EXPECT_EQ(plot->yAxis->grid()->visible(), on);
        EXPECT_FALSE(plot->yAxis2->grid()->visible());
    }
}

TEST_F(ControlChartTest, PagingMovesByOneWindow) {
    AddReadings(0, 100, 0.5);
    control->LastPage();
    // The last page starts one lead before the newest reading: 100 - 6 = 94.
    expectBottom(94, 154);
    EXPECT_TRUE(control->IsFollowing());
    EXPECT_DOUBLE_EQ(control->View().pageStart(), 94);

    control->PreviousPage();
    // One window back, 94 - 60 = 34. The newest reading at 100 s is now past the right edge, which
    // ends the following.
    expectBottom(34, 94);
    EXPECT_FALSE(control->IsFollowing());
    control->PreviousPage();
    // 34 - 60 would be negative, so the page stops at 0, and a further step back changes nothing.
    expectBottom(0, 60);
    control->PreviousPage();
    expectBottom(0, 60);
    control->NextPage();
    // 100 s lies within [60, 120], so following resumes; the next page, [120, 180], is wholly past
    // the data and ends it again.
    expectBottom(60, 120);
    EXPECT_TRUE(control->IsFollowing());
    control->NextPage();
    expectBottom(120, 180);
    EXPECT_FALSE(control->IsFollowing());
    control->FirstPage();
    expectBottom(0, 60);
    EXPECT_DOUBLE_EQ(control->View().pageStart(), 0);
}

TEST_F(ControlChartTest, LastTimeCountsHiddenSeriesToo) {
    AddReadings(0, 10, 1);
    // Only series 0 is visible after Reset, yet slot 3 has the newest reading: 50 - 6 = 44.
    AppendReading(plot.get(), 3, 50, 1, 1, 1);
    control->LastPage();
    expectBottom(44, 104);
}

TEST_F(ControlChartTest, HorizontalZoomKeepsThePageStartAndStopsAtItsLimits) {
    options.time = 3600;
    control->RestoreInitialScale();
    // 3600 * 1.2 would pass the upper limit, so the step is ignored. Zooming in gives 3600 / 1.2 =
    // 3000, and the lead shrinks with the window to 300.
    control->ZoomHorizontal(false);
    expectBottom(0, 3600);
    control->ZoomHorizontal(true);
    expectBottom(0, 3000);
    EXPECT_NEAR(control->View().lead(), 300, 1e-9);
    control->ZoomHorizontal(false);
    expectBottom(0, 3600);

    options.time = 0.1;
    control->RestoreInitialScale();
    // 0.1 s is the lower limit, so zooming in leaves the window alone.
    control->ZoomHorizontal(true);
    expectBottom(0, 0.1);

    options.time = 60;
    control->RestoreInitialScale();
    AddReadings(0, 100, 1);
    control->LastPage();
    control->ZoomHorizontal(true);
    // The window shrinks to 60 / 1.2 = 50 while the start stays at 94. Only the next LastPage
    // applies the new lead of 5 and moves the start to 95.
    expectBottom(94, 144);
    control->LastPage(); // with the lead of the new window

    expectBottom(95, 145);
    control->ZoomHorizontal(false);
    expectBottom(95, 155);
}

TEST_F(ControlChartTest, HorizontalZoomIsNoScroll) {
    AddReadings(0, 100, 1);
    control->LastPage();
    control->PreviousPage();
    expectBottom(34, 94);
    ASSERT_FALSE(control->IsFollowing());
    control->ZoomHorizontal(false); // the newest point comes into view, but nothing scrolled
    // 60 * 1.2 = 72, so the page ends at 34 + 72 = 106.
    expectBottom(34, 106);
    EXPECT_FALSE(control->IsFollowing());
    EXPECT_DOUBLE_EQ(control->View().pageStart(), 34);
}

TEST_F(ControlChartTest, VerticalZoomInTheSpeedViewSurvivesASwitchOfQuantity) {
    control->ShowSpeedChart();
    control->ZoomVertical(true);
    // Both ends are divided by 1.2: 1200 becomes 1000 and -10 becomes about -8.33. Coming back to
    // the speed view later keeps the 1000 but starts from -10 again, because only the upper limit
    // is remembered.
    expectLeft(-10 * 0.8333333333333333, 1000);
    control->ShowTorqueChart();
    expectLeft(-2500, 2500);
    control->ShowSpeedChart();
    expectLeft(-10, 1000);

    control->ShowTorqueChart();
    control->ZoomVertical(false);
    expectLeft(-3000, 3000);
    control->RestoreInitialScale();
    expectLeft(-2500, 2500);
    // Restoring in the torque view also drops the zoomed limit of the speed view, hence 1200 and
    // not 1000.
    control->ShowSpeedChart();
    expectLeft(-10, 1200);
}

TEST_F(ControlChartTest, RestoreTakesOptionsChangedSinceTheLastReset) {
    options = {100, 200, 300, 10, true};
    control->RestoreInitialScale();
    expectBottom(0, 10);
    expectLeft(-100, 100);
    control->ShowPowerChart();
    expectLeft(-300, 300);
}

TEST_F(ControlChartTest, FitAllShowsEverySeriesAndKeepsLeadAndFollowing) {
    ChartGraph(plot.get(), Chart::kMarkerSeries)->addPoint(5, 0);
    AddReadings(10, 100, 1);
    control->PreviousPage(); // away from the newest point
    ASSERT_FALSE(control->IsFollowing());
    control->FitAll();
    // The page begins at the marker's point at 5 s, although that series is hidden. The window
    // becomes 95, but the lead stays 6 and is not recomputed as a tenth of it.
    expectBottom(5, 100);
    EXPECT_DOUBLE_EQ(control->View().window(), 95);
    EXPECT_DOUBLE_EQ(control->View().lead(), 6);
    EXPECT_FALSE(control->IsFollowing());
}

TEST_F(ControlChartTest, FitAllOnAnEmptyChartLeavesThePage) {
    control->FitAll();
    expectBottom(0, 60);
    EXPECT_DOUBLE_EQ(control->View().window(), 60);
}

// What the measurement thread's hand-over does after each pass over the slots.
void FollowStep(CControlChart& control) {
    // FollowIfNeeded is called only while following, so after paging away this step leaves the
    // page as it is.
    if (control.IsFollowing())
        control.FollowIfNeeded();
}

TEST_F(ControlChartTest, AFitWhileFollowingKeepsShowingTheWholeExperimentAsItGrows) {
    for (int i = 0; i <= 100; ++i)
        AppendReading(plot.get(), 0, i, 1, 2, 3);
    FollowStep(*control);
    ASSERT_TRUE(control->IsFollowing());
    control->FitAll();
    expectBottom(0, 100);
    for (int i = 101; i <= 200; ++i) {
        AppendReading(plot.get(), 0, i, 1, 2, 3);
        FollowStep(*control);
        // The page stretches with every reading and its start stays at 0; in ordinary following it
        // would keep its length and jump.
        expectBottom(0, i);
    }
    // Paging ends it: the follow step pages on with the fitted window from then on.
    control->LastPage();
    ASSERT_TRUE(control->IsFollowing());
    const double window = control->View().window();
    AppendReading(plot.get(), 0, 400, 1, 2, 3);
    FollowStep(*control);
    EXPECT_DOUBLE_EQ(plot->xAxis->range().size(), window);
    // A start above 0 shows that the page moved on instead of stretching again.
    EXPECT_GT(plot->xAxis->range().lower, 0);
}

TEST_F(ControlChartTest, FollowsTheNewestReadingUntilTheUserPagesAway) {
    for (int i = 0; i <= 130; ++i) {
        AppendReading(plot.get(), 0, i, 1, 2, 3);
        FollowStep(*control);
    }
    // A page turns when a reading reaches its right edge: 60 s gives [54, 114], and 114 s gives
    // [108, 168], which still holds 130.
    expectBottom(108, 168);
    EXPECT_TRUE(control->IsFollowing());

    control->PreviousPage();
    for (int i = 131; i <= 400; ++i) {
        AppendReading(plot.get(), 0, i, 1, 2, 3);
        FollowStep(*control);
    }
    expectBottom(48, 108);
    EXPECT_FALSE(control->IsFollowing());

    control->LastPage();
    expectBottom(394, 454);
    AppendReading(plot.get(), 0, 454, 1, 2, 3);
    FollowStep(*control);
    // 454 lies exactly on the right edge, and that is enough to turn the page: 454 - 6 = 448.
    expectBottom(448, 508);
}

TEST_F(ControlChartTest, ANewExperimentIsFollowedFromItsStartAfterPagingInTheLastOne) {
    AddReadings(0, 100, 1);
    control->LastPage();
    control->Reset();
    for (int i = 0; i <= 60; ++i) {
        AppendReading(plot.get(), 0, i, 1, 2, 3);
        FollowStep(*control);
    }
    // Had the old page or the old readings survived Reset, the first turn would not happen at 60 s
    // and start at 54.
    expectBottom(54, 114);
}

} // namespace
