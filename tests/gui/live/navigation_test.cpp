// The main window's chart controls call the chart controller: each button or box, and the numbers
// it leaves on the chart.
#include <QCheckBox>
#include <QRadioButton>
#include <QTextBrowser>
#include <QToolButton>

#include "gui/chart/controlchart.h"
#include "gui/main/helpwindow.h"
#include "livefixture.h"
#include "support/control.h"

namespace {

// Drives the main window's chart controls with simulated clicks and reads the outcome back from
// the chart itself. The parameterized fixture opens a live window, puts torque points from 0 to
// 100 s on it and goes to the first page, so each button starts from the same bottom range. The
// later tests open their own window and go through the vertical zoom, the choice of quantity, the
// grid, following after a pan, and the help window.
struct NavigationCase {
    const char* control;
    double bottomLower, bottomUpper; // after the click, from the initial page [0, 60]

    // GoogleTest finds this overload by argument type and prints the button's name for a failed
    // case, not the raw bytes of the struct.
    friend void PrintTo(const NavigationCase& c, std::ostream* os) { *os << c.control; }
};

class NavigationTest : public LiveTest, public ::testing::WithParamInterface<NavigationCase> {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        openWindow();
        // Data up to 100 s on the torque series.
        for (int t = 0; t <= 100; ++t)
            window->series(0)->addPoint(t, t);
        // Fixes the starting range that the expected numbers below are counted from.
        window->ChartControl->FirstPage();
    }
};

} // namespace

TEST_P(NavigationTest, ButtonCallsItsChartOperation) {
    const NavigationCase& c = GetParam();
    // findChild gives null for an unknown object name; the ASSERT keeps a renamed button from
    // reaching mouseClick as a null pointer.
    auto* button = window->findChild<QToolButton*>(QString::fromLatin1(c.control));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_NEAR(window->chart()->xAxis->range().lower, c.bottomLower, 1e-9);
    EXPECT_NEAR(window->chart()->xAxis->range().upper, c.bottomUpper, 1e-9);
}

// From [0, 60]: zooming in divides the width by 1.2 (60 / 1.2 = 50), zooming out multiplies it (60
// * 1.2 = 72). A previous page stops at 0. The last page keeps the 60 s width and starts at 94, 6
// s before the last point at 100. One page for all data ends at that point. The names also become
// test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Live, NavigationTest,
    ::testing::Values(NavigationCase{"btn_FirstPage", 0, 60}, NavigationCase{"btn_PreviousPage", 0, 60},
                      NavigationCase{"btn_NextPage", 60, 120}, NavigationCase{"btn_LastPage", 94, 154},
                      NavigationCase{"btn_ZoomIn", 0, 50}, NavigationCase{"btn_ZoomOut", 0, 72},
                      NavigationCase{"btn_ZoomOnePage", 0, 100}, NavigationCase{"btn_ZoomInit", 0, 60}),
    [](const auto& info) { return std::string(info.param.control); });

TEST_F(LiveTest, VerticalZoomQuantityButtonsAndGridReachTheChart) {
    // Both limits are stored before the window opens, since the axis is checked right after
    // opening.
    WriteMomentDiapazon(2500);
    WriteFreqDiapazon(1200);
    openWindow();
    QCustomPlot* chart = window->chart();
    EXPECT_NEAR(chart->yAxis->range().lower, -2500, 1e-3);
    EXPECT_NEAR(chart->yAxis->range().upper, 2500, 1e-3);
    QTest::mouseClick(Control<QToolButton>(*window, "btn_ZoomInVertik"), Qt::LeftButton);
    // The same factor of 1.2 as on the bottom axis: 2500 / 1.2 is about 2083.33, and zooming out
    // brings back 2500.
    EXPECT_NEAR(chart->yAxis->range().upper, 2500 * 0.8333333333333333, 1e-2);
    QTest::mouseClick(Control<QToolButton>(*window, "btn_ZoomOutVertik"), Qt::LeftButton);
    EXPECT_NEAR(chart->yAxis->range().upper, 2500, 1e-2);

    // Shown first, so the clicks do not depend on whether the window starts with these two
    // visible.
    Control<QRadioButton>(*window, "RB_VisibleFreq")->show();
    Control<QRadioButton>(*window, "RB_VisiblePower")->show();
    QTest::mouseClick(Control<QRadioButton>(*window, "RB_VisibleFreq"), Qt::LeftButton);
    // Quantity 0 goes with series 0, 1 with series 8 and 2 with series 4. The speed axis starts at
    // -10, unlike the symmetric torque axis.
    EXPECT_EQ(window->ChartControl->Quantity(), 1);
    EXPECT_TRUE(window->series(8)->visible());
    EXPECT_NEAR(chart->yAxis->range().lower, -10, 1e-9);
    EXPECT_NEAR(chart->yAxis->range().upper, 1200, 1e-3);
    QTest::mouseClick(Control<QRadioButton>(*window, "RB_VisiblePower"), Qt::LeftButton);
    EXPECT_EQ(window->ChartControl->Quantity(), 2);
    EXPECT_TRUE(window->series(4)->visible());
    QTest::mouseClick(Control<QRadioButton>(*window, "RB_VisibleMoment"), Qt::LeftButton);
    EXPECT_EQ(window->ChartControl->Quantity(), 0);
    EXPECT_TRUE(window->series(0)->visible());

    // A click toggles the box, so the checks below hold only if the grid starts switched on.
    ASSERT_TRUE(Control<QCheckBox>(*window, "CB_Grid")->isChecked());
    QTest::mouseClick(Control<QCheckBox>(*window, "CB_Grid"), Qt::LeftButton);
    EXPECT_FALSE(chart->xAxis->grid()->visible());
    EXPECT_FALSE(chart->yAxis->grid()->visible());
    QTest::mouseClick(Control<QCheckBox>(*window, "CB_Grid"), Qt::LeftButton);
    EXPECT_TRUE(chart->xAxis->grid()->visible());
}

TEST_F(LiveTest, PanningWithTheMouseIsTheScrollNotificationAndStopsTheFollowing) {
    openWindow();
    for (int t = 0; t <= 100; ++t)
        window->series(0)->addPoint(t, t);
    window->ChartControl->LastPage();
    ASSERT_TRUE(window->ChartControl->IsFollowing());
    // What a horizontal drag does to the bottom axis.
    window->chart()->xAxis->setRange(10, 70);
    // The last point, at 100 s, lies outside [10, 70] but inside [90, 150], where following
    // resumes without a button.
    EXPECT_FALSE(window->ChartControl->IsFollowing());
    window->chart()->xAxis->setRange(90, 150);
    EXPECT_TRUE(window->ChartControl->IsFollowing());
    EXPECT_EQ(window->chart()->focusPolicy(), Qt::ClickFocus);
}

TEST_F(LiveTest, HelpOpensTheManualAtItsContents) {
    home.copyShipped(QStringLiteral("Momentrix.html"));
    openWindow();
    Control<QAction>(*window, "menu_Help")->trigger();
    auto* help = window->findChild<CHelpWindow*>();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->browser()->toPlainText().contains(QStringLiteral("Начало измерений")));
    // The same object is used after closing, so closing must hide the window and not delete it.
    help->close();
    QTest::mouseClick(Control<QToolButton>(*window, "btn_Help"), Qt::LeftButton);
    EXPECT_TRUE(help->isVisible());
}
