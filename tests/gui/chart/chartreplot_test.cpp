#include "chartfixture.h"

#include <functional>

#include <QSignalSpy>
#include <QTest>

#include "core/chart/chartseries.h"
#include "gui/chart/replotpacer.h"

namespace {

// When the chart draws: new readings cost a replot only when they change the page in view, and any
// number of them within one displayed frame cost one.
class ChartReplotTest : public ChartFixture {
protected:
    void SetUp() override {
        ChartFixture::SetUp();
        plot->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(plot.get()));
        settle();
    }

    // Lets every pending replot run: waits until the pacer holds none back (at most a frame).
    void settle() {
        QCoreApplication::processEvents();
        const CReplotPacer* pacer = CReplotPacer::of(plot.get());
        if (pacer) {
            ASSERT_TRUE(QTest::qWaitFor([pacer] { return !pacer->pending(); }, 30000));
        }
        QCoreApplication::processEvents();
    }

    int replotsAfter(const std::function<void()>& step) {
        settle();
        QSignalSpy replots(plot.get(), &QCustomPlot::afterReplot);
        step();
        settle();
        return static_cast<int>(replots.count());
    }
};

TEST_F(ChartReplotTest, ReadingsOffThePageDrawNothing) {
    AddReadings(0, 200, 0.5); // the page stays at [0, 60]: nothing follows here
    expectBottom(0, 60);
    EXPECT_EQ(replotsAfter([&] { AddReadings(200.5, 300, 0.5); }), 0);
    // A page the user moved to, ahead of the data: readings before it draw nothing either.
    control->NextPage();
    control->NextPage();
    control->NextPage();
    control->NextPage();
    control->NextPage();
    control->NextPage(); // [360, 420]
    EXPECT_EQ(replotsAfter([&] { AddReadings(300.5, 350, 0.5); }), 0);
}

TEST_F(ChartReplotTest, AReadingOnThePageOrWhoseLineEntersItIsDrawn) {
    AddReadings(0, 59.5, 0.5);
    EXPECT_EQ(replotsAfter([&] { AddReadings(59.75, 59.75, 1); }), 1); // on the page
    EXPECT_EQ(replotsAfter([&] { AddReadings(61, 61, 1); }), 1);       // the line to it crosses the edge
    EXPECT_EQ(replotsAfter([&] { AddReadings(62, 62, 1); }), 0);       // wholly past the edge
}

TEST_F(ChartReplotTest, ManyReadingsWithinAFrameAreDrawnOnce) {
    EXPECT_EQ(replotsAfter([&] { AddReadings(0, 50, 0.1); }), 1);
}

TEST_F(ChartReplotTest, APointOfAHiddenSeriesChangesNothingInView) {
    AddReadings(0, 10, 1); // torque in view
    EXPECT_FALSE(ChartGraph(plot.get(), Chart::SpeedSeries(0))->addPoint(11, 1));
    EXPECT_TRUE(ChartGraph(plot.get(), Chart::TorqueSeries(0))->addPoint(11, 1));
}

} // namespace
