// The chart cursor: the nearest reading under the mouse, the statistics of a Shift + dragged
// range, wheel zoom through the scale commands, the context menu, and how often it all redraws.
#include "chartfixture.h"
#include "gui/chart/replotpacer.h"

#include <cmath>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "core/chart/statisticstext.h"
#include "gui/chart/chartcursor.h"
#include "gui/chart/rangestatspanel.h"

namespace {

// Drives a CChartCursor on a shown plot with hand-made mouse, wheel, key and menu events, and
// checks its readout, selection, statistics and zooming. Events only ask for work that the cursor
// and the chart carry out in later frames, so a test sends its events, calls settle() and then
// looks at the result. The five actions wired to control in SetUp are the commands given to the
// cursor, so wheel and menu act on the chart through them. Two counters tell the kinds of drawing
// apart: fullReplots for the whole plot and the cursor's own LayerReplots().
class ChartCursorTest : public ChartFixture {
protected:
    void SetUp() override {
        ChartFixture::SetUp();
        // The plot is the parent of the actions and deletes them; the array only points to them.
        for (QAction*& action : actions)
            action = new QAction(plot.get());
        QObject::connect(actions[0], &QAction::triggered, [this] { control->ZoomHorizontal(true); });
        QObject::connect(actions[1], &QAction::triggered, [this] { control->ZoomHorizontal(false); });
        QObject::connect(actions[2], &QAction::triggered, [this] { control->ZoomVertical(true); });
        QObject::connect(actions[3], &QAction::triggered, [this] { control->ZoomVertical(false); });
        QObject::connect(actions[4], &QAction::triggered, [this] { control->FitAll(); });
        // The first four are the commands for the wheel: time axis in and out, then value axis in
        // and out. The list is what the context menu shows, and FitAll is reached only through it.
        CChartCursor::Commands commands{actions[0], actions[1], actions[2], actions[3],
                                        QList<QAction*>(actions.begin(), actions.end())};
        CChartCursor::Titles titles{[] { return QStringLiteral("Крутящий момент, Нм"); },
                                    [] { return QStringLiteral("Частота вращения, об/мин"); },
                                    [] { return QStringLiteral("Мощность, Вт"); }};
        cursor = std::make_unique<CChartCursor>(plot.get(), titles, commands);
        // afterReplot comes from a replot of the whole plot, not from one of a single layer, so
        // redrawing the cursor alone leaves this count as it is.
        QObject::connect(plot.get(), &QCustomPlot::afterReplot, [this] { ++fullReplots; });
        AddReadings(0, 100, 1); // torque 10 t, power 20 t, speed 30 t
        plot->show();
        // Pixel positions mean something only once the window has its real size; the immediate
        // replot then lays out the axis rectangle that at() relies on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(plot.get()));
        plot->replot(QCustomPlot::rpImmediateRefresh);
        settle();
        // Reset last, so that the replots of the set-up aren't counted against a test.
        fullReplots = 0;
    }

    void TearDown() override {
        // The cursor was given a bare pointer to the plot, so it has to go before the base fixture
        // takes the chart down.
        cursor.reset();
        ChartFixture::TearDown();
    }

    // Serves events until the cursor's frame and any replot it asked for have run.
    void settle() {
        (void)QTest::qWaitFor(
            [this] {
                // The chart may have no pacer, in which case only the cursor's own frame is waited
                // for. The wait ends after 10 s at the latest and its result is dropped, so a
                // frame that never comes shows up in the test's next check.
                const CReplotPacer* chartPacer = CReplotPacer::of(plot.get());
                return !cursor->Pacer().pending() && !(chartPacer && chartPacer->pending());
            },
            10000);
        // Handlers run by the first pass may post further events, which the second pass serves.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Turns a time into a widget position with the axis range of this moment, so call it after
    // settle() when the range has changed. The ratio runs down the plotting area: 0 is its top
    // edge, 0.5 its middle. A time off the page gives a point outside the area.
    QPointF at(double time, double ratio = 0.5) const {
        const QRect area = plot->axisRect()->rect();
        return {plot->xAxis->coordToPixel(time), area.top() + ratio * area.height()};
    }

    void send(QEvent::Type type, QPointF pos, Qt::MouseButton button = Qt::NoButton,
              Qt::KeyboardModifiers modifiers = {}) {
        // Qt reports the buttons held after the event: the pressed one on a press, none on a
        // release. A move changes nothing and repeats held, so a press with the left button makes
        // the moves after it look like a drag until the release.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                         : type == QEvent::MouseMove        ? held
                                                                            : Qt::MouseButtons(button);
        QMouseEvent event(type, pos, plot->mapToGlobal(pos), button, buttons, modifiers);
        QApplication::sendEvent(plot.get(), &event);
        held = buttons;
    }
    void moveTo(QPointF pos, Qt::KeyboardModifiers modifiers = {}) {
        send(QEvent::MouseMove, pos, Qt::NoButton, modifiers);
    }

    // Turns the wheel over the middle of the plotting area at time 50. A positive angle zooms in,
    // a negative one zooms out.
    void wheel(int angle, Qt::KeyboardModifiers modifiers = {}) {
        const QPointF pos = at(50);
        QWheelEvent event(pos, plot->mapToGlobal(pos), {}, QPoint(0, angle), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(plot.get(), &event);
    }

    // Shift + drag from one time to another, through a point between them.
    void select(double from, double to) {
        // The positions are worked out anew for each event, which is right only while the page
        // stands still during the drag. With from equal to to, nothing moves and the drag amounts
        // to a Shift + click.
        send(QEvent::MouseButtonPress, at(from), Qt::LeftButton, Qt::ShiftModifier);
        moveTo(at((from + to) / 2), Qt::ShiftModifier);
        moveTo(at(to), Qt::ShiftModifier);
        send(QEvent::MouseButtonRelease, at(to), Qt::LeftButton, Qt::ShiftModifier);
        settle();
    }

    // Rows are torque, speed and power; the tests read the mean in column 2 and the count in
    // column 4. The result is null if the panel has no child of that name.
    QTableWidget* table() const { return cursor->StatsPanel()->findChild<QTableWidget*>("RangeStatsTable"); }

    std::array<QAction*, 5> actions{};
    std::unique_ptr<CChartCursor> cursor;
    int fullReplots = 0;
    Qt::MouseButtons held;
};

struct NearestCase {
    double mouseTime;
    double readingTime;
};

TEST_F(ChartCursorTest, ShowsTheNearestReadingUnderTheMouse) {
    // Readings lie one second apart, so 37.3 falls to 37 and 37.7 to 38. The last two cases try
    // both ends of the data.
    const NearestCase cases[] = {{37.3, 37}, {37.7, 38}, {0.2, 0}, {99.8, 100}};
    control->FitAll(); // the whole experiment on the page
    settle();
    for (const NearestCase& c : cases) {
        moveTo(at(c.mouseTime));
        settle();
        ASSERT_TRUE(cursor->CursorShown()) << c.mouseTime;
        ASSERT_TRUE(cursor->CursorReading().has_value()) << c.mouseTime;
        const SChartReading& reading = *cursor->CursorReading();
        EXPECT_DOUBLE_EQ(reading.time, c.readingTime);
        EXPECT_DOUBLE_EQ(reading.torque, 10 * c.readingTime);
        // Speed and power may be absent; -1 can't equal an expected value, as these start at 0, so
        // a missing one fails the check.
        EXPECT_DOUBLE_EQ(reading.speed.value_or(-1), 30 * c.readingTime);
        EXPECT_DOUBLE_EQ(reading.power.value_or(-1), 20 * c.readingTime);
        const QString text = cursor->ReadoutText();
        EXPECT_TRUE(text.contains(QStringLiteral("Крутящий момент, Нм: ") +
                                  Chart::FormatStatistic(10 * c.readingTime)))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Частота вращения, об/мин: ") +
                                  Chart::FormatStatistic(30 * c.readingTime)));
    }
}

TEST_F(ChartCursorTest, LeavesTheChartWithTheMouseAndStaysOffTheAxes) {
    moveTo(at(30));
    settle();
    EXPECT_TRUE(cursor->CursorShown());
    // The move before this has shown the cursor, so the leave event has something to hide.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(plot.get(), &leave);
    settle();
    EXPECT_FALSE(cursor->CursorShown());
    moveTo(QPointF(plot->axisRect()->rect().left() - 5, 5)); // over the value axis' labels
    settle();
    EXPECT_FALSE(cursor->CursorShown());
}

TEST_F(ChartCursorTest, AnEmptyChartShowsOnlyTheTimeUnderTheMouse) {
    control->ClearSeries();
    settle();
    moveTo(at(30));
    settle();
    EXPECT_TRUE(cursor->CursorShown());
    EXPECT_FALSE(cursor->CursorReading().has_value());
    // A readout with values has a line for each of them; without a line break the time stands
    // alone.
    EXPECT_FALSE(cursor->ReadoutText().contains(QLatin1Char('\n')));
}

TEST_F(ChartCursorTest, ABurstOfMovesRedrawsOnlyTheCursorLayerAndOncePerFrame) {
    // No events are served between the moves, so all 50 fall into the same frame.
    for (int i = 0; i < 50; ++i)
        moveTo(at(10 + 0.4 * i));
    EXPECT_EQ(cursor->LayerReplots(), 0); // nothing is drawn inside the event itself
    settle();
    EXPECT_EQ(cursor->LayerReplots(), 1);
    EXPECT_EQ(fullReplots, 0);
    EXPECT_DOUBLE_EQ(cursor->CursorReading().value().time, 30); // the last position, 29.6
}

TEST_F(ChartCursorTest, WheelStepsZoomTheTimeAxisThroughTheZoomCommandInOneReplot) {
    const double window = control->View().window();
    for (int i = 0; i < 3; ++i)
        wheel(CChartCursor::kWheelStep);
    settle();
    EXPECT_NEAR(control->View().window(), window * std::pow(Chart::kZoomInFactor, 3), 1e-9);
    EXPECT_NEAR(plot->xAxis->range().size(), control->View().window(), 1e-9);
    // The three steps change the range three times but share one replot.
    EXPECT_EQ(fullReplots, 1);

    // Half notches of a fine wheel add up to one step; turning back zooms out.
    wheel(CChartCursor::kWheelStep / 2);
    settle();
    EXPECT_NEAR(control->View().window(), window * std::pow(Chart::kZoomInFactor, 3), 1e-9);
    wheel(CChartCursor::kWheelStep / 2);
    wheel(-CChartCursor::kWheelStep);
    settle();
    EXPECT_NEAR(control->View().window(), window * std::pow(Chart::kZoomInFactor, 4) * Chart::kZoomOutFactor,
                1e-9);
}

TEST_F(ChartCursorTest, CtrlWheelZoomsTheValueAxis) {
    const QCPRange bottom = plot->xAxis->range();
    const QCPRange left = plot->yAxis->range();
    wheel(-CChartCursor::kWheelStep, Qt::ControlModifier);
    settle();
    EXPECT_NEAR(plot->yAxis->range().upper, left.upper * Chart::kZoomOutFactor, 1e-3);
    // With Ctrl held the time axis has to stay exactly as it was.
    EXPECT_EQ(plot->xAxis->range(), bottom);
}

TEST_F(ChartCursorTest, ADisabledCommandIsNotRunByTheWheel) {
    // Only the command for zooming in on the time axis is off, the one a positive step would run.
    actions[0]->setEnabled(false);
    const double window = control->View().window();
    wheel(CChartCursor::kWheelStep);
    settle();
    EXPECT_DOUBLE_EQ(control->View().window(), window);
}

TEST_F(ChartCursorTest, ShiftDragSelectsARangeWithoutPanningAndShowsItsStatistics) {
    const QCPRange bottom = plot->xAxis->range();
    // Both ends lie halfway between two readings, so a pixel of rounding can't change which ones
    // are taken: 20 to 30, 11 in all.
    select(19.5, 30.5); // readings 20 to 30
    EXPECT_EQ(plot->xAxis->range(), bottom);
    ASSERT_TRUE(cursor->Selection().has_value());
    EXPECT_NEAR(cursor->Selection()->lower, 19.5, 0.1);
    EXPECT_NEAR(cursor->Selection()->upper, 30.5, 0.1);

    // Torque is 10 t, so its square is 100 t * t; over 20 to 30 these add up to 698500, and the
    // root of 698500 / 11 is about 251.99.
    double squares = 0;
    for (int t = 20; t <= 30; ++t)
        squares += 100.0 * t * t;
    const Chart::SRangeStatistics& torque = cursor->Statistics()[0];
    EXPECT_EQ(torque.count, 11u);
    EXPECT_DOUBLE_EQ(torque.min, 200);
    EXPECT_DOUBLE_EQ(torque.max, 300);
    EXPECT_DOUBLE_EQ(torque.mean, 250);
    EXPECT_NEAR(torque.rms, std::sqrt(squares / 11), 1e-9);
    // The statistics go torque, speed, power, in the order of the titles, while the readings are
    // added as torque, power, speed.
    EXPECT_DOUBLE_EQ(cursor->Statistics()[1].mean, 750); // speed 30 t
    EXPECT_DOUBLE_EQ(cursor->Statistics()[2].max, 600);  // power 20 t

    ASSERT_TRUE(cursor->StatsPanel()->isVisible());
    EXPECT_EQ(table()->item(0, 4)->text(), QStringLiteral("11"));
    EXPECT_EQ(table()->item(0, 2)->text(), Chart::FormatStatistic(250));
    EXPECT_EQ(table()->verticalHeaderItem(1)->text(), QStringLiteral("Частота вращения, об/мин"));
    // The table sits inside the plotting area.
    EXPECT_TRUE(plot->axisRect()->rect().contains(cursor->StatsPanel()->geometry()));
}

TEST_F(ChartCursorTest, TheCopyButtonPutsTheTableOnTheClipboard) {
    select(19.5, 30.5);
    // Emptied first, so that text left from earlier can't pass for the copied table.
    QApplication::clipboard()->clear();
    auto* copy = cursor->StatsPanel()->findChild<QPushButton*>("btn_CopyStats");
    ASSERT_NE(copy, nullptr);
    QTest::mouseClick(copy, Qt::LeftButton);
    const QString text = QApplication::clipboard()->text();
    EXPECT_EQ(text, cursor->StatsPanel()->ClipboardText());
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two lines come before the three quantities, which makes lines[2] the torque row: title,
    // minimum, maximum and further columns, with the count last.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Крутящий момент, Нм\t") + Chart::FormatStatistic(200) +
                                    QLatin1Char('\t') + Chart::FormatStatistic(300)))
        << lines[2].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("\t11")));
}

TEST_F(ChartCursorTest, AShiftClickEscapeOrTheCloseButtonDropTheSelection) {
    select(10, 20);
    ASSERT_TRUE(cursor->Selection().has_value());
    // Press and release at the same place leave no range, so the selection made before is dropped,
    // not replaced.
    select(40, 40); // a click
    EXPECT_FALSE(cursor->Selection().has_value());
    EXPECT_FALSE(cursor->StatsPanel()->isVisible());

    select(10, 20);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape goes to the plot itself, as the chart's keys do, not to the panel.
    QApplication::sendEvent(plot.get(), &escape);
    EXPECT_FALSE(cursor->Selection().has_value());

    select(10, 20);
    QTest::mouseClick(cursor->StatsPanel()->findChild<QToolButton*>("btn_CloseStats"), Qt::LeftButton);
    EXPECT_FALSE(cursor->Selection().has_value());
    EXPECT_FALSE(cursor->StatsPanel()->isVisible());
}

TEST_F(ChartCursorTest, ARangePastTheNewestReadingTakesInTheReadingsThatFollow) {
    control->FitAll();
    control->ZoomHorizontal(false); // room to the right of the newest reading
    settle();
    // The range ends halfway between the newest reading and the right edge of the page: with the
    // edge at 140 that would be 120. It holds readings 90 to 100 so far, 11 of them.
    select(89.5, 100 + 0.5 * (plot->xAxis->range().upper - 100));
    ASSERT_EQ(cursor->Statistics()[0].count, 11u);
    for (int t = 101; t <= 105; ++t)
        AppendReading(plot.get(), 0, t, 10 * t, 20 * t, 30 * t);
    // The second call serves frames that the first one's work may have asked for. The five new
    // readings then raise the count from 11 to 16 with no new drag.
    settle();
    settle();
    EXPECT_EQ(cursor->Statistics()[0].count, 16u);
    EXPECT_EQ(table()->item(0, 4)->text(), QStringLiteral("16"));
}

TEST_F(ChartCursorTest, ClearingTheChartDropsTheSelection) {
    select(10, 20);
    // Only the chart is told to reset; the cursor has to notice by itself that its range has lost
    // its data.
    control->Reset();
    settle();
    EXPECT_FALSE(cursor->Selection().has_value());
    EXPECT_FALSE(cursor->StatsPanel()->isVisible());
}

TEST_F(ChartCursorTest, TheContextMenuOffersTheGivenCommandsThemselves) {
    const QPointF pos = at(30);
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos.toPoint(), plot->mapToGlobal(pos.toPoint()));
    // The test goes on when this call returns, so the menu has to open without waiting for a
    // choice.
    QApplication::sendEvent(plot.get(), &event);
    QMenu* menu = cursor->ContextMenu();
    ASSERT_NE(menu, nullptr);
    // This compares pointers: the menu must hold the same action objects, so that their enabled
    // state is shared with the wheel.
    EXPECT_EQ(menu->actions(), QList<QAction*>(actions.begin(), actions.end()));
    const double window = control->View().window();
    menu->actions().at(0)->trigger();
    EXPECT_NEAR(control->View().window(), window * Chart::kZoomInFactor, 1e-9);
    menu->close();
}

} // namespace
