#include "chartfixture.h"

#include <cstdlib>

#include <QTest>

namespace {

// Panning with the mouse is the chart's scroll notification: the controller must learn that the
// user has left the newest point behind, or came back to it.
class ChartPanTest : public ChartFixture {
protected:
    void SetUp() override {
        ChartFixture::SetUp();
        plot->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(plot.get()));
        plot->replot(QCustomPlot::rpImmediateRefresh);
    }

    // Drags across the plotting area, starting at its centre or, with a long horizontal drag, near
    // the edge it moves away from, so both ends lie inside.
    void drag(int dx, int dy = 0) {
        const QRect area = plot->axisRect()->rect();
        QPoint from = area.center();
        if (std::abs(dx) > area.width() / 2)
            from.setX(dx > 0 ? area.left() + 10 : area.right() - 10);
        const QPoint to = from + QPoint(dx, dy);
        QTest::mousePress(plot.get(), Qt::LeftButton, {}, from);
        QTest::mouseMove(plot.get(), from + QPoint(dx / 2, dy / 2));
        QTest::mouseMove(plot.get(), to);
        QTest::mouseRelease(plot.get(), Qt::LeftButton, {}, to);
    }
};

TEST_F(ChartPanTest, PanningBackStopsFollowingAndPanningToTheNewestPointResumesIt) {
    AddReadings(0, 100, 1);
    control->LastPage();
    ASSERT_TRUE(control->IsFollowing());

    // Earlier times come into view, until the newest point at 100 s has gone off the right edge.
    const int across = plot->axisRect()->width() - 40;
    drag(across);
    EXPECT_LT(plot->xAxis->range().upper, 100);
    EXPECT_DOUBLE_EQ(control->View().pageStart(), plot->xAxis->range().lower);
    EXPECT_FALSE(control->IsFollowing());

    // The follow step leaves the page alone while the user looks elsewhere.
    const double lower = plot->xAxis->range().lower;
    AppendReading(plot.get(), 0, 101, 1, 1, 1);
    if (control->IsFollowing())
        control->FollowIfNeeded();
    EXPECT_DOUBLE_EQ(plot->xAxis->range().lower, lower);

    drag(-across);
    EXPECT_DOUBLE_EQ(control->View().pageStart(), plot->xAxis->range().lower);
    EXPECT_TRUE(control->IsFollowing());
}

TEST_F(ChartPanTest, PanningMovesTheTimeAxisOnly) {
    const QCPRange leftBefore = plot->yAxis->range();
    drag(-200, 150);
    EXPECT_EQ(plot->yAxis->range(), leftBefore);
    EXPECT_GT(plot->xAxis->range().lower, 0);
    EXPECT_DOUBLE_EQ(control->View().pageStart(), plot->xAxis->range().lower);
}

TEST_F(ChartPanTest, PressingTheChartGivesItTheKeyboardFocus) {
    QWidget other;
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    other.setFocus();
    QTest::mouseClick(plot.get(), Qt::LeftButton, {}, plot->axisRect()->rect().center());
    EXPECT_TRUE(plot->hasFocus() || QApplication::focusWidget() == plot.get());
}

} // namespace
