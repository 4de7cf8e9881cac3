/*
 * Checks the graphs that SetupChartSeries creates and the way readings reach them, first on the
 * bare fixture and then with the graphs bound to a CExperiment. The fixture has already built the
 * graphs and reset the controller, so each test starts with empty series. Once bound, the graphs
 * and the experiment share their points: a reading added on one side is seen on the other. The
 * points a graph holds are read with points() or ChartPoints, while data() is the drawn set and is
 * checked only after an immediate replot.
 */
#include "chartfixture.h"

#include "core/chart/chartseries.h"
#include "core/session/experiment.h"

namespace {

using ChartSetupTest = ChartFixture;

// Series indices run in blocks of four, one block per quantity: torque 0 to 3, power 4 to 7, speed
// 8 to 11, then 12 alone. The rows sample the edges of these blocks, because code that computes an
// index from a slot depends on this order.
TEST_F(ChartSetupTest, GraphsFollowTheFixedSeriesOrder) {
    const struct {
        int index;
        const char* name;
        bool rightAxis;
        QColor colour;
        int width;
        Qt::PenStyle style;
    } table[] = {
        {0, "Крутящий момент 1", false, QColor(0, 255, 0), 2, Qt::SolidLine},
        {3, "Крутящий момент 4", false, QColor(0, 255, 0), 2, Qt::SolidLine},
        {4, "Мощность 1", false, QColor(255, 0, 0), 2, Qt::SolidLine},
        {5, "Мощность 2", true, QColor(255, 0, 0), 1, Qt::DotLine},
        {7, "Мощность 4", true, QColor(255, 0, 0), 1, Qt::DotLine},
        {8, "Частота 1", false, QColor(0, 128, 255), 2, Qt::SolidLine},
        {11, "Частота 4", true, QColor(0, 128, 255), 1, Qt::SolidLine},
        {12, "MSeries", false, QColor(0, 128, 0), 1, Qt::SolidLine},
    };
    ASSERT_EQ(plot->graphCount(), Chart::kSeriesCount);
    for (const auto& row : table) {
        const QCPGraph* graph = plot->graph(row.index);
        EXPECT_EQ(graph->name(), QString::fromUtf8(row.name)) << row.index;
        EXPECT_EQ(graph->valueAxis(), row.rightAxis ? plot->yAxis2 : plot->yAxis) << row.index;
        EXPECT_EQ(graph->keyAxis(), plot->xAxis) << row.index;
        EXPECT_EQ(graph->pen().color(), row.colour) << row.index;
        EXPECT_EQ(graph->pen().width(), row.width) << row.index;
        EXPECT_EQ(graph->pen().style(), row.style) << row.index;
        EXPECT_TRUE(graph->adaptiveSampling()) << row.index;
        EXPECT_EQ(graph->scatterStyle().isNone(), row.index != Chart::kMarkerSeries) << row.index;
    }
}

TEST_F(ChartSetupTest, AReadingGoesToTheThreeSeriesOfItsSlot) {
    // The values after the time are torque, power and speed, so slot 2 fills series 2, 6 and 10
    // with 7, 8 and 9.
    AppendReading(plot.get(), 2, 1.5, 7, 8, 9);
    AppendReading(plot.get(), 4, 1.5, 7, 8, 9); // no such slot: ignored
    for (int i = 0; i < Chart::kSeriesCount; ++i) {
        const bool filled =
            i == Chart::TorqueSeries(2) || i == Chart::PowerSeries(2) || i == Chart::SpeedSeries(2);
        // Must be an ASSERT: the front() calls below are undefined on an empty series.
        ASSERT_EQ(ChartPoints(plot.get(), i).size(), filled ? 1u : 0u) << i;
    }
    EXPECT_EQ(ChartPoints(plot.get(), 2).front().value, 7);
    EXPECT_EQ(ChartPoints(plot.get(), 6).front().value, 8);
    EXPECT_EQ(ChartPoints(plot.get(), 10).front().value, 9);
    EXPECT_EQ(ChartPoints(plot.get(), 10).front().time, 1.5);
}

} // namespace

namespace {

// The graphs draw the experiment's series: what the experiment holds is what the chart shows, and
// what a graph gets is the experiment's.
class ChartShowsExperimentTest : public ChartFixture {
protected:
    void SetUp() override {
        // The base goes first, since it creates the plot and the graphs that are then bound to the
        // experiment.
        ChartFixture::SetUp();
        ShowExperimentSeries(plot.get(), &experiment);
    }
    void TearDown() override {
        // Has to precede the base TearDown, which destroys the plot and leaves plot.get() null.
        ShowExperimentSeries(plot.get(), nullptr);
        ChartFixture::TearDown();
    }
    CExperiment experiment;
};

} // namespace

TEST_F(ChartShowsExperimentTest, TheGraphsDrawTheExperimentsPointsAndTitles) {
    experiment.addReading(1, 0.5, 12.0, 300.0, 900.0);
    EXPECT_EQ(ChartGraph(plot.get(), Chart::TorqueSeries(1))->points().size(), 1u);
    EXPECT_EQ(ChartGraph(plot.get(), Chart::SpeedSeries(1))->points().back().value, 900.0);
    EXPECT_TRUE(ChartGraph(plot.get(), Chart::TorqueSeries(0))->points().empty());
    // A graph's own point goes into the experiment.
    ChartGraph(plot.get(), Chart::kMarkerSeries)->addPoint(2.0, 7.0);
    EXPECT_EQ(experiment.line(Chart::kMarkerSeries)->points().size(), 1u);

    experiment.setTitle(Chart::TorqueSeries(1), QStringLiteral("Стенд Б"));
    EXPECT_EQ(plot->graph(Chart::TorqueSeries(1))->name(), QStringLiteral("Стенд Б"));

    experiment.clear();
    EXPECT_TRUE(ChartGraph(plot.get(), Chart::TorqueSeries(1))->points().empty());
}

TEST_F(ChartShowsExperimentTest, AClearOrABreakOfTheExperimentIsRedrawn) {
    for (int i = 0; i < 20; ++i)
        experiment.addReading(0, i, i, i, i);
    plot->graph(Chart::TorqueSeries(0))->setVisible(true);
    // The range holds all twenty readings, 0 to 19 s, so the drawn set must have the same size as
    // the series.
    plot->xAxis->setRange(0, 30);
    plot->replot(QCustomPlot::rpImmediateRefresh);
    EXPECT_EQ(plot->graph(Chart::TorqueSeries(0))->data()->size(), 20);
    // The same page, other points: the drawn points follow the experiment, not the last drawing.
    experiment.clear();
    plot->replot(QCustomPlot::rpImmediateRefresh);
    EXPECT_EQ(plot->graph(Chart::TorqueSeries(0))->data()->size(), 0);
    experiment.addReading(0, 1.0, 1.0, 1.0, 1.0);
    // Ends the line after the reading at 1 s, so the one at 5 s starts a new piece.
    experiment.breakSlotLines(0);
    experiment.addReading(0, 5.0, 2.0, 2.0, 2.0);
    plot->replot(QCustomPlot::rpImmediateRefresh);
    // Two points and the gap between them.
    EXPECT_EQ(plot->graph(Chart::TorqueSeries(0))->data()->size(), 3);
}
