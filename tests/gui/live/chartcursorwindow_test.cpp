// The chart cursor in the main window: the context menu and the wheel run the scale panel's own
// commands, and a selected range goes with the experiment it was taken from.
#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QToolButton>
#include <QWheelEvent>

#include "core/language/language.h"
#include "gui/chart/chartcursor.h"
#include "gui/chart/controlchart.h"
#include "livefixture.h"
#include "support/control.h"

namespace {

// Each test starts from the same chart: 101 readings at times 0 to 100 on three series, turned to
// the first page, [0, 60]. The tests then send Qt mouse, wheel and context menu events to the
// chart, or trigger window actions, and check the axis range, the menu or the selection that
// results. Wheel zooming is paced, so settle() has to run before the range is read.
class ChartCursorWindowTest : public LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        openWindow();
        for (int t = 0; t <= 100; ++t)
            AppendReading(t);
        window->ChartControl->FirstPage();
        window->chart()->replot(QCustomPlot::rpImmediateRefresh);
    }

    void AppendReading(double t) {
        window->series(0)->addPoint(t, t);
        window->series(4)->addPoint(t, 2 * t);
        window->series(8)->addPoint(t, 3 * t);
    }

    // The order matters: the menu is compared with this list item by item and by pointer, so it
    // must hold the very same QAction objects. A button without a default action puts a null in
    // the list.
    QList<QAction*> scaleActions() const {
        QList<QAction*> actions;
        for (QToolButton* button :
             {Control<QToolButton>(*window, "btn_ZoomIn"), Control<QToolButton>(*window, "btn_ZoomOut"),
              Control<QToolButton>(*window, "btn_ZoomInVertik"),
              Control<QToolButton>(*window, "btn_ZoomOutVertik"),
              Control<QToolButton>(*window, "btn_ZoomOnePage"),
              Control<QToolButton>(*window, "btn_ZoomInit")})
            actions.append(button->defaultAction());
        return actions;
    }

    QMenu* openContextMenu() {
        const QPoint pos = window->chart()->axisRect()->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, window->chart()->mapToGlobal(pos));
        // sendEvent delivers at once, so the menu can be fetched on the next line without waiting.
        QApplication::sendEvent(window->chart(), &event);
        return window->chartCursor()->ContextMenu();
    }

    void settle() {
        (void)QTest::qWaitFor([this] { return !window->chartCursor()->Pacer().pending(); }, kWaitMs);
        // Lets through what the pacer's last step may have queued. A timeout above is not reported
        // here; it shows in the caller's check.
        QCoreApplication::processEvents();
    }
};

TEST_F(ChartCursorWindowTest, TheContextMenuHoldsTheScalePanelsOwnCommands) {
    QMenu* menu = openContextMenu();
    ASSERT_NE(menu, nullptr);
    // Checked first, as a null on both sides would let the comparison below pass.
    EXPECT_FALSE(scaleActions().contains(nullptr));
    EXPECT_EQ(menu->actions(), scaleActions());
    EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("Крупным планом по горизонтали"));
    // Run from the menu, the command does what the button does: once.
    menu->actions().front()->trigger();
    // 60 / 1.2 = 50; a second run of the command would divide again and give about 41.7.
    EXPECT_NEAR(window->chart()->xAxis->range().upper, 50, 1e-9);
    menu->close();
}

TEST_F(ChartCursorWindowTest, TheWheelZoomsAsTheScaleButtonsDo) {
    const QPointF pos = window->chart()->axisRect()->rect().center();
    // One wheel step towards the user, hence the minus: the range grows to 60 × 1.2 = 72.
    QWheelEvent wheel(pos, window->chart()->mapToGlobal(pos), {}, QPoint(0, -CChartCursor::kWheelStep),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window->chart(), &wheel);
    settle();
    EXPECT_NEAR(window->chart()->xAxis->range().upper, 72, 1e-9); // btn_ZoomOut from [0, 60]
}

TEST_F(ChartCursorWindowTest, TheLanguageRenamesTheCommandInTheMenuAndOnTheButton) {
    // The language file must be in the program folder before ApplyLanguage looks for it.
    home.copyShipped(QStringLiteral("eng.lng"));
    ApplyLanguage(0);
    QMenu* menu = openContextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().front()->text(), Control<QToolButton>(*window, "btn_ZoomIn")->toolTip());
    EXPECT_EQ(Control<QToolButton>(*window, "btn_ZoomIn")->toolTip(), QStringLiteral("Zoom in horizontally"));
    menu->close();
    // The active language is shared by the whole process and would carry over into later tests.
    ResetActiveLanguage();
}

TEST_F(ChartCursorWindowTest, ANewExperimentDropsTheSelectedRange) {
    CChartCursor& cursor = *window->chartCursor();
    QCustomPlot* chart = window->chart();
    const auto pixel = [chart](double t) {
        return QPointF(chart->xAxis->coordToPixel(t), chart->axisRect()->rect().center().y());
    };
    QTest::mousePress(chart, Qt::LeftButton, Qt::ShiftModifier, pixel(10).toPoint());
    QTest::mouseMove(chart, pixel(20).toPoint());
    QTest::mouseRelease(chart, Qt::LeftButton, Qt::ShiftModifier, pixel(30).toPoint());
    ASSERT_TRUE(cursor.Selection().has_value());
    // Times 10 to 30 hold 21 readings, one per unit; the bound of 15 leaves room for rounding to
    // whole pixels.
    EXPECT_GT(cursor.Statistics()[0].count, 15u);
    Control<QAction>(*window, "menu_NewFile")->trigger();
    EXPECT_FALSE(cursor.Selection().has_value());
}

} // namespace
