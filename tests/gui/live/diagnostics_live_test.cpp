// The main window with the diagnostics windows during a measurement on the simulated sensor:
// 1044 reaches the debug log, long runs leave records in debug.dat at the stop, and corrupted
// bytes show in the status bar and the debug window.
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStatusBar>

#include "core/diagnostics/debugfile.h"
#include "gui/admin/debugwindow.h"
#include "gui/main/linklosspanel.h"
#include "gui/main/appwindows.h"
#include "livefixture.h"
#include "support/control.h"

namespace {

// Runs the main window together with a debug window that the fixture owns, and compares what a
// simulated sensor's faults leave in the log, in debug.dat and in the loss panel of the status
// bar. startWithDebugWindow brings up the simulator, the main window and the debug window in that
// order and then starts measuring. The two windows point at each other, so TearDown has to part
// them before either goes. Counters change while events are served, so the tests poll them with
// waitFor. The LossText tests need no window.
class DiagnosticsLiveTest : public LiveTest {
protected:
    void TearDown() override {
        // The main window lets go of appWindows first, then the debug window is destroyed, since
        // its links hold a raw pointer to the main window. Only then may the base class clean up.
        // The window can be null if a test never opened it.
        if (window)
            window->SetAppWindows(nullptr);
        appWindows.frmDebug = nullptr;
        debug.reset();
        LiveTest::TearDown();
    }

    // The debug window of the program, bound to the test's main window.
    void createDebugWindow() {
        SSlotLinks links;
        TfrmMain* main = window.get();
        // The links look the slot up at each call, so the debug window follows ports and sensors
        // that change later. A slot without a sensor reports ID 0.
        links.portHandle = [main](int slot) { return main->PortHandles[slot]; };
        links.sensorId = [main](int slot) {
            return main->SlotSensors[slot] ? main->SlotSensors[slot]->SensorID : 0;
        };
        // No parent, so the unique_ptr is the sole owner.
        debug = std::make_unique<TfrmDebug>(links, nullptr);
        appWindows.frmDebug = debug.get();
        window->SetAppWindows(&appWindows);
    }

    void startWithDebugWindow(std::vector<std::string> arguments = {}) {
        startSimulator(std::move(arguments));
        openWindow();
        // Made before the start, so that the first events of the port thread already find a log to
        // go to.
        createDebugWindow();
        Control<QAction>(*window, "menu_Start")->trigger();
        ASSERT_TRUE(window->Measuring) << messageTexts();
        ASSERT_TRUE(waitForPoints(0, 2));
    }

    // QFile gives size 0 for a file that does not exist.
    qint64 debugDatSize() const { return QFile(home.file(QStringLiteral("debug.dat"))).size(); }

    CLinkLossPanel* lossPanel() const {
        return Control<QStatusBar>(*window, "StatusBar1")->findChild<CLinkLossPanel*>();
    }

    std::unique_ptr<TfrmDebug> debug;
    SAppWindows appWindows; // the debug window as the main window reaches it
};

} // namespace

TEST_F(DiagnosticsLiveTest, PortThreadEventsReachTheDebugLogThroughTheMainWindow) {
    openWindow();
    createDebugWindow();
    TfrmMain::PostLibraryMessage(window.get(), SENSLINK_MSG_PORT_EVENT, 8, 0);
    TfrmMain::PostLibraryMessage(window.get(), SENSLINK_MSG_PORT_EVENT, 1, 5);
    // Posted messages arrive later through the event loop, in the order they were posted; hence
    // the wait, and the fixed rows below.
    ASSERT_TRUE(waitFor([&] { return debug->log()->count() == 2; }));
    EXPECT_TRUE(debug->log()->item(0)->text().endsWith(QStringLiteral(" - Поток создан")));
    EXPECT_TRUE(debug->log()->item(1)->text().endsWith(QStringLiteral(" - Ошибка чтения порта. Таймаут")));
}

TEST_F(DiagnosticsLiveTest, TheMeasuringThreadsEventsAreLogged) {
    startWithDebugWindow();
    ASSERT_TRUE(waitFor([&] {
        // Other events may be logged around this one, so every row is searched.
        for (int i = 0; i < debug->log()->count(); ++i)
            if (debug->log()->item(i)->text().endsWith(QStringLiteral(" - Поток создан")))
                return true;
        return false;
    }));
}

TEST_F(DiagnosticsLiveTest, AStopBeforeSixHoursAppendsNothing) {
    startWithDebugWindow();
    // StartTime counts in days: 0.25 is six hours and 1/1440 one minute. The minute to spare
    // covers the time the test itself takes.
    window->ExperimentHeader.StartTime -= 0.25 - 1.0 / 1440; // 5 h 59 min ago
    ASSERT_TRUE(window->StopMeasurement(false));
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("debug.dat"))));
}

TEST_F(DiagnosticsLiveTest, AStopAfterSixHoursAppendsOneRecordPerOpenSlot) {
    startWithDebugWindow();
    window->ExperimentHeader.StartTime -= 0.25; // started 6 hours ago
    ASSERT_TRUE(window->StopMeasurement(false));
    // Slot 0 is open, slots 1 to 3 are closed and skipped.
    ASSERT_EQ(debugDatSize(), 112);
    const auto contents = ReadDebugFile(home.file(QStringLiteral("debug.dat")));
    ASSERT_TRUE(contents);
    ASSERT_EQ(contents->records.size(), 1u);
    EXPECT_EQ(contents->records[0].SensorID, 12345);
    EXPECT_GT(contents->records[0].DiagnInfo.NumFrames, 0);
    EXPECT_GT(contents->records[0].DiagnInfo.WasPreparedValues, 0);
}

TEST_F(DiagnosticsLiveTest, CorruptedBytesMakeTheRejectedFramesGrowInTheStatusBarAndTheDebugWindow) {
    // An ASSERT inside the helper only leaves the helper; this wrapper makes the test stop as
    // well.
    ASSERT_NO_FATAL_FAILURE(startWithDebugWindow({"--corrupt-rate", "0.01"}));
    CLinkLossPanel* panel = lossPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitFor([&] { return panel->rejectedFrames() > 0; }));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->text().contains(QStringLiteral("Отбраковано кадров: ") +
                                       QString::number(panel->rejectedFrames())))
        << panel->text().toStdString();
    const std::int64_t first = panel->rejectedFrames();
    // A second, higher value shows that the panel keeps counting and did not just catch a single
    // change.
    ASSERT_TRUE(waitFor([&] { return panel->rejectedFrames() > first; }));

    auto kadrErr = [&] {
        // Refreshed by hand before each reading, so the poll sees current figures. Text that is no
        // number would read as 0 and fail the check below.
        debug->RefreshDiagnInfo();
        return debug->findChild<QLineEdit*>(QStringLiteral("Edit_KadrErr"))->text().toLongLong();
    };
    const qint64 shown = kadrErr();
    EXPECT_GT(shown, 0);
    ASSERT_TRUE(waitFor([&] { return kadrErr() > shown; }));

    // After the stop the figures stay until the next start.
    ASSERT_TRUE(window->StopMeasurement(false));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_GT(panel->rejectedFrames(), 0);
}

TEST_F(DiagnosticsLiveTest, ACleanLineShowsNoLossPanel) {
    startWithDebugWindow();
    CLinkLossPanel* panel = lossPanel();
    ASSERT_NE(panel, nullptr);
    // Forces an update, so that the hidden panel is the outcome of a refresh and not of one that
    // has yet to come.
    panel->Refresh();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(panel->text().isEmpty());
}

// One nonzero count is enough to print both, the other one as 0.
TEST(LinkLossPanelText, IsEmptyForZeroAndNamesBothCountsOtherwise) {
    EXPECT_TRUE(CLinkLossPanel::LossText(0, 0).isEmpty());
    EXPECT_EQ(CLinkLossPanel::LossText(3, 0), QStringLiteral("Отбраковано кадров: 3, потеряно показаний: 0"));
    EXPECT_EQ(CLinkLossPanel::LossText(0, 12),
              QStringLiteral("Отбраковано кадров: 0, потеряно показаний: 12"));
}

TEST_F(DiagnosticsLiveTest, DroppedSamplesAndStreamInterruptionsShowInTheStatusBar) {
    // Whole frames that never come: nothing is rejected, but the sample clock has gaps.
    ASSERT_NO_FATAL_FAILURE(startWithDebugWindow({"--drop-rate", "0.05"}));
    CLinkLossPanel* panel = lossPanel();
    ASSERT_NE(panel, nullptr);
    // Both counters are awaited together, as one may rise before the other.
    ASSERT_TRUE(waitFor([&] { return panel->totals().droppedSamples > 0 && panel->totals().restarts > 0; }));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->text().contains(QStringLiteral("пропущено отсчётов: ") +
                                       QString::number(panel->totals().droppedSamples)))
        << panel->text().toStdString();
    EXPECT_TRUE(panel->text().contains(QStringLiteral("перерывов потока: ") +
                                       QString::number(panel->totals().restarts)))
        << panel->text().toStdString();
}

TEST(LinkLossPanelText, NamesDroppedSamplesAndInterruptionsOnlyWhenThereAreSome) {
    struct Case {
        CLinkLossPanel::Totals totals;
        const char* text;
    };
    // The totals stand in the order rejected, lost, dropped, interruptions, as the last case
    // shows. The first two are printed as soon as any total is nonzero, the last two only when
    // they are nonzero themselves.
    const Case cases[] = {
        {{0, 0, 0, 0}, ""},
        {{0, 0, 470, 0}, "Отбраковано кадров: 0, потеряно показаний: 0, пропущено отсчётов: 470"},
        {{0, 0, 0, 2}, "Отбраковано кадров: 0, потеряно показаний: 0, перерывов потока: 2"},
        {{1, 2, 3, 4},
         "Отбраковано кадров: 1, потеряно показаний: 2, пропущено отсчётов: 3, перерывов потока: 4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CLinkLossPanel::LossText(c.totals), QString::fromUtf8(c.text)) << c.text;
}
