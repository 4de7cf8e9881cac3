#include "chartfixture.h"

#include "core/chart/chartseries.h"

namespace {

using ChartSetupTest = ChartFixture;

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
    AppendReading(plot.get(), 2, 1.5, 7, 8, 9);
    AppendReading(plot.get(), 4, 1.5, 7, 8, 9); // no such slot: ignored
    for (int i = 0; i < Chart::kSeriesCount; ++i) {
        const bool filled =
            i == Chart::TorqueSeries(2) || i == Chart::PowerSeries(2) || i == Chart::SpeedSeries(2);
        ASSERT_EQ(ChartPoints(plot.get(), i).size(), filled ? 1u : 0u) << i;
    }
    EXPECT_EQ(ChartPoints(plot.get(), 2).front().value, 7);
    EXPECT_EQ(ChartPoints(plot.get(), 6).front().value, 8);
    EXPECT_EQ(ChartPoints(plot.get(), 10).front().value, 9);
    EXPECT_EQ(ChartPoints(plot.get(), 10).front().time, 1.5);
}

} // namespace
