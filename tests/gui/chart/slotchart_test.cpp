// The main chart with two slotCount, filled from a data file that holds two slotCount as "Открыть..."
// fills it: a colour per slot, the legend of slot titles, every slot's quantity on the quantity
// buttons, every slot in the cursor read-out and the range table.
#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTest>

#include "chartfixture.h"
#include "core/chart/chartseries.h"
#include "core/datafile/datafile.h"
#include "core/theme/currentcolors.h"
#include "gui/chart/chartcursor.h"
#include "gui/chart/rangestatspanel.h"
#include "gui/chart/replotpacer.h"
#include "gui/chart/slotlegend.h"
#include "support/temphome.h"

namespace {

// Slots count from 0 in the code but from 1 in the titles, so slot 1 is "Тормоз 2".
QString SlotTitle(int slot) {
    return slot == 0 ? QStringLiteral("Двигатель") : QStringLiteral("Тормоз %1").arg(slot + 1);
}

// Adds the slot legend and the cursor to the fixture's plot, both taking their titles from
// SlotTitle.
class SlotChartTest : public ChartFixture {
protected:
    void SetUp() override {
        ChartFixture::SetUp();
        legend = std::make_unique<CSlotLegend>(plot.get(), &SlotTitle);
        CChartCursor::Titles titles{[] { return QStringLiteral("Крутящий момент, Нм"); },
                                    [] { return QStringLiteral("Частота вращения, об/мин"); },
                                    [] { return QStringLiteral("Мощность, Вт"); }};
        cursor = std::make_unique<CChartCursor>(plot.get(), titles, CChartCursor::Commands{});
        cursor->SetSlotTitles(&SlotTitle);
        plot->show();
        // The mouse events and paced replots below need a window that is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(plot.get()));
    }

    void TearDown() override {
        // The cursor and the legend were given a raw pointer to the plot, so they go before the
        // base TearDown destroys it.
        cursor.reset();
        legend.reset();
        ChartFixture::TearDown();
    }

    // A gearbox run of `slotCount` slotCount, 0 to 10 s: slot s has torque (s+1)·100 + t, speed
    // (s+1)·1000 + t, power (s+1)·10 + t; saved to a data file and opened into the chart.
    void OpenFileOfSlots(int slotCount) {
        SExperimentData data;
        SSensorInfo sensor;
        sensor.RatedValue = 2500;
        data.sensor = sensor;
        // The first slot's sensor is data.sensor, and moreSensors starts with the second, hence
        // slot - 1. With one slot the loop does not run.
        for (int slot = 1; slot < slotCount; ++slot)
            data.moreSensors[static_cast<std::size_t>(slot - 1)] = sensor;
        for (int slot = 0; slot < slotCount; ++slot)
            for (int t = 0; t <= 10; ++t) {
                // The factor keeps the slots apart: at 4 s the torque is 104 in slot 0 and 204 in
                // slot 1, so a value read from the wrong slot shows at once.
                const double k = slot + 1;
                data.series[ChartSeries::kTorque + slot].append(t, k * 100 + t);
                data.series[ChartSeries::kSpeed + slot].append(t, k * 1000 + t);
                data.series[ChartSeries::kPower + slot].append(t, k * 10 + t);
            }
        const QString path = home.file(QStringLiteral("gearbox.tzu"));
        // Saving and loading again, instead of filling the graphs directly, makes the test depend
        // on the file keeping every slot's series.
        ASSERT_TRUE(SaveDataFile(path, data, sensor).ok());
        const CExpected<SLoadedDataFile> loaded = LoadDataFile(path);
        ASSERT_TRUE(loaded.has_value());
        ASSERT_EQ(loaded.value().end, LoadEnd::Complete);
        for (int i = 0; i < Chart::kSeriesCount; ++i) {
            const CSeriesData& series = loaded.value().data.series[static_cast<std::size_t>(i)];
            for (std::size_t k = 0; k < series.count(); ++k)
                ChartGraph(plot.get(), i)->addPoint(series.x(k), series.y(k));
        }
        // Comes after the points, because the colour of a slot depends on whether it has any.
        ColourSeriesOfFile(plot.get(), CurrentColors());
        control->FitAll();
        // The fixture's Reset ran on an empty chart. The quantity view is rebuilt now that the
        // file's slots have points.
        control->RefreshQuantity();
        replot();
    }

    void replot() {
        plot->replot(QCustomPlot::rpImmediateRefresh);
        (void)QTest::qWaitFor(
            [this] {
                // Two pacers can hold back a drawing, the cursor's and the plot's. The plot may
                // have none, so the pointer is tested first.
                const CReplotPacer* pacer = CReplotPacer::of(plot.get());
                return !cursor->Pacer().pending() && !(pacer && pacer->pending());
            },
            10000);
        QCoreApplication::processEvents();
    }

    // Turns a time into a widget position, halfway up the plotting area; it holds only for the
    // current range, so call it after the page is set.
    QPointF at(double time) const {
        const QRect area = plot->axisRect()->rect();
        return {plot->xAxis->coordToPixel(time), area.top() + 0.5 * area.height()};
    }
    // button is the one that caused the event and buttons are those held down: a move during a
    // drag has NoButton with LeftButton held, and a release has nothing held any more. sendEvent
    // delivers at once, so the handlers have run on return.
    void mouse(QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = {}) {
        QMouseEvent event(type, pos, plot->mapToGlobal(pos), button, buttons, modifiers);
        QApplication::sendEvent(plot.get(), &event);
    }

    // Indices in ascending order, so the expected lists must name the slots in order too.
    std::vector<int> visibleSeries() const {
        std::vector<int> visible;
        for (int i = 0; i < plot->graphCount(); ++i)
            if (plot->graph(i)->visible())
                visible.push_back(i);
        return visible;
    }

    CTempHome home{QLocale(QLocale::English, QLocale::UnitedStates)};
    std::unique_ptr<CSlotLegend> legend;
    std::unique_ptr<CChartCursor> cursor;
};

} // namespace

TEST_F(SlotChartTest, EachSlotHasItsOwnColourAndATitleInTheLegend) {
    OpenFileOfSlots(2);
    const SCurrentColors& colours = CurrentColors();
    EXPECT_EQ(plot->graph(Chart::TorqueSeries(0))->pen().color(), QColor::fromRgb(colours.FirstGraph));
    // SlotGraphs starts with the second slot, so slot 1 uses entry 0. Torque and speed of a slot
    // share the colour, which marks the slot and not the quantity.
    EXPECT_EQ(plot->graph(Chart::TorqueSeries(1))->pen().color(), QColor::fromRgb(colours.SlotGraphs[0]));
    EXPECT_EQ(plot->graph(Chart::SpeedSeries(1))->pen().color(), QColor::fromRgb(colours.SlotGraphs[0]));
    EXPECT_NE(colours.SlotGraphs[0], colours.FirstGraph);
    // Slots without points keep the colour of their quantity, as in a one-slot file.
    EXPECT_EQ(plot->graph(Chart::TorqueSeries(2))->pen().color(), QColor::fromRgb(colours.FirstGraph));

    EXPECT_TRUE(plot->legend->visible());
    // ListedSlots gives the zero-based slot numbers, not those in the titles.
    EXPECT_EQ(legend->ListedSlots(), (std::vector<int>{0, 1}));
    EXPECT_EQ(legend->EntryText(0), QStringLiteral("Двигатель"));
    EXPECT_EQ(legend->EntryText(1), QStringLiteral("Тормоз 2"));
    EXPECT_EQ(plot->legend->itemCount(), 2);
}

TEST_F(SlotChartTest, OneSlotShowsNoLegend) {
    OpenFileOfSlots(1);
    EXPECT_FALSE(plot->legend->visible());
    // A single slot is not listed at all, so the list is empty and not {0}.
    EXPECT_TRUE(legend->ListedSlots().empty());
    EXPECT_EQ(visibleSeries(), std::vector<int>{0});
}

TEST_F(SlotChartTest, TheQuantityButtonsSwitchEverySlot) {
    OpenFileOfSlots(2);
    // Torque comes last because it is the view the file opens in; this way each command has to
    // change what is visible.
    const struct {
        void (CControlChart::*show)();
        std::vector<int> series;
    } cases[] = {
        {&CControlChart::ShowSpeedChart, {Chart::SpeedSeries(0), Chart::SpeedSeries(1)}},
        {&CControlChart::ShowPowerChart, {Chart::PowerSeries(0), Chart::PowerSeries(1)}},
        {&CControlChart::ShowTorqueChart, {Chart::TorqueSeries(0), Chart::TorqueSeries(1)}},
    };
    for (const auto& c : cases) {
        (control.get()->*c.show)();
        replot();
        EXPECT_EQ(visibleSeries(), c.series);
        // Every slot's series on the scale of the value axis the quantity is read on.
        for (const int series : c.series)
            EXPECT_EQ(plot->graph(series)->valueAxis(), plot->yAxis) << series;
        // The legend lists slots and not series, so it stays the same whichever quantity is shown.
        EXPECT_EQ(legend->ListedSlots(), (std::vector<int>{0, 1}));
    }
}

TEST_F(SlotChartTest, TheCursorReadsEverySlot) {
    OpenFileOfSlots(2);
    // No reading exists at 4.2 s. The cursor takes the one at 4 s, which gives 100 + 4 = 104 and
    // 200 + 4 = 204.
    mouse(QEvent::MouseMove, at(4.2), Qt::NoButton, Qt::NoButton);
    replot();
    ASSERT_TRUE(cursor->CursorShown());
    const auto& readings = cursor->CursorSlotReadings();
    // Must be an ASSERT, as both entries are indexed below.
    ASSERT_EQ(readings.size(), 2u);
    EXPECT_EQ(readings[0].slot, 0);
    EXPECT_DOUBLE_EQ(readings[0].reading.time, 4);
    EXPECT_DOUBLE_EQ(readings[0].reading.torque, 104);
    EXPECT_EQ(readings[1].slot, 1);
    EXPECT_DOUBLE_EQ(readings[1].reading.torque, 204);
    // The speed is optional; the fallback of -1 turns a missing one into a failed comparison.
    EXPECT_DOUBLE_EQ(readings[1].reading.speed.value_or(-1), 2004);
    const QString text = cursor->ReadoutText();
    EXPECT_TRUE(text.contains(QStringLiteral("Двигатель:"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Тормоз 2:"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("204"))) << text.toStdString();
}

TEST_F(SlotChartTest, TheRangeTableListsEverySlot) {
    OpenFileOfSlots(2);
    // A drag with Shift held selects a time range, here 2 to 6 s. Without Shift the same drag
    // would be the chart's panning.
    mouse(QEvent::MouseButtonPress, at(2), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    mouse(QEvent::MouseMove, at(4), Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    mouse(QEvent::MouseMove, at(6), Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    mouse(QEvent::MouseButtonRelease, at(6), Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    replot();
    // Stops the test here if the drag selected nothing, since the rows below describe the
    // selection.
    ASSERT_TRUE(cursor->Selection().has_value());
    const auto& rows = cursor->StatisticsRows();
    // Three rows per slot in the order torque, speed, power: rows 0 to 2 belong to slot 0 and rows
    // 3 to 5 to slot 1.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].quantity, QStringLiteral("Двигатель: Крутящий момент, Нм"));
    EXPECT_EQ(rows[3].quantity, QStringLiteral("Тормоз 2: Крутящий момент, Нм"));
    // Slot 2's torque over [2, 6] s: 202 to 206, mean 204.
    EXPECT_DOUBLE_EQ(rows[3].stats.min, 202);
    EXPECT_DOUBLE_EQ(rows[3].stats.max, 206);
    EXPECT_DOUBLE_EQ(rows[3].stats.mean, 204);
    // Slot 1's figures are still those of the one-slot accessor.
    EXPECT_DOUBLE_EQ(cursor->Statistics()[0].max, 106);

    const auto* table = cursor->StatsPanel()->findChild<QTableWidget*>(QStringLiteral("RangeStatsTable"));
    // Checked before use, since findChild returns null when no table has that name.
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 6);
    // Row 4 is the second row of slot 1, its speed.
    EXPECT_EQ(table->verticalHeaderItem(4)->text(), QStringLiteral("Тормоз 2: Частота вращения, об/мин"));
    EXPECT_TRUE(cursor->StatsPanel()->ClipboardText().contains(QStringLiteral("Тормоз 2: Мощность, Вт")));
}
