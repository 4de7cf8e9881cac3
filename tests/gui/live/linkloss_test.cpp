// How a measurement ends when the link goes: the thread's own stop after a missing reading, the
// library's ports-lost message, both at once, and a stop that comes while a file is written; and,
// with reconnecting on, how it goes on when the same sensor comes back.
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QToolButton>

#include "core/datafile/datafile.h"
#include "core/journal/journalfile.h"
#include "gui/main/journalwiring.h"
#include "core/session/livereadings.h"
#include "livefixture.h"
#include "support/control.h"

namespace {

// Counts how often a widget turns from hidden to shown.
class ShowCounter final : public QObject {
public:
    explicit ShowCounter(QWidget* widget) { widget->installEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show)
            ++shown;
        return false;
    }
};

} // namespace

TEST_F(LiveTest, ASensorFallingSilentStopsTheMeasurementWithTheWarningOnce) {
    // The port stays open: only the thread's own check of a missing reading ends the measurement.
    startMeasuring({"--pause-at", "2", "--pause", "600"});
    ShowCounter warnings(Control<QLabel>(*window, "title_ConnectError"));
    ASSERT_TRUE(waitForPoints(0, 1));
    ASSERT_TRUE(waitFor([&] { return !window->session().measuring(); }));
    ASSERT_TRUE(waitFor([&] { return window->session().readerCount() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Control<QLabel>(*window, "title_ConnectError")->isVisible());
    EXPECT_EQ(warnings.shown, 1);
    EXPECT_EQ(Control<QLabel>(*window, "title_ConnectError")->text(),
              QStringLiteral("ВНИМАНИЕ! Нет связи с датчиком"));
    EXPECT_TRUE(Control<QAction>(*window, "menu_Start")->isEnabled());
    EXPECT_FALSE(Control<QAction>(*window, "menu_Stop")->isEnabled());
    // The port was not lost: the record stays for saving.
    EXPECT_NE(window->session().slotSensor(0), nullptr);
    EXPECT_TRUE(messages.messages.empty()) << messageTexts();
}

TEST_F(LiveTest, PortsLostWhileTheThreadStopsStillShowTheWarningOnce) {
    startMeasuring({"--pause-at", "2", "--pause", "600"});
    ShowCounter warnings(Control<QLabel>(*window, "title_ConnectError"));
    // The library's message arrives just as the thread's own stop runs: the stop lets the window
    // process its events while it closes the link, so the message is handled inside the stop.
    const std::int32_t handle = window->session().slotHandle(0);
    bool posted = false;
    const QMetaObject::Connection connection = QObject::connect(
        &window->liveReadings(), &CLiveReadings::measuringChanged, window.get(), [&](bool on) {
            if (!on && !posted) {
                posted = true;
                TfrmMain::PostLibraryMessage(window.get(), UM_PORTLOST, handle, 0);
            }
        });
    const bool ended = waitFor([&] { return posted && window->session().readerCount() == 0; });
    QCoreApplication::processEvents();
    QObject::disconnect(connection);
    ASSERT_TRUE(ended);
    EXPECT_FALSE(window->session().measuring());
    EXPECT_EQ(window->session().slotSensor(0), nullptr);
    EXPECT_TRUE(Control<QLabel>(*window, "title_ConnectError")->isVisible());
    EXPECT_EQ(warnings.shown, 1);
    ASSERT_NE(window->SlotIndicators[0], nullptr);
}

TEST_F(LiveTest, AStopWhileAFileIsWrittenLeavesStartEnabled) {
    startMeasuring();
    ASSERT_TRUE(waitForPoints(0, 2));
    // Queued before the save: handled while the save keeps the window serving its events.
    QMetaObject::invokeMethod(
        window.get(), [&] { window->StopMeasurement(false); }, Qt::QueuedConnection);
    ASSERT_TRUE(window->SaveDataFile(home.file(QStringLiteral("during.tzu"))));
    EXPECT_FALSE(window->session().measuring());
    EXPECT_TRUE(Control<QAction>(*window, "menu_Start")->isEnabled());
    EXPECT_TRUE(Control<QToolButton>(*window, "btn_Start")->isEnabled());
    EXPECT_FALSE(Control<QAction>(*window, "menu_Stop")->isEnabled());
}

TEST_F(LiveTest, PortsLostWhileAFileIsWrittenLeaveStartEnabled) {
    startMeasuring();
    ASSERT_TRUE(waitForPoints(0, 2));
    TfrmMain::PostLibraryMessage(window.get(), UM_PORTLOST, window->session().slotHandle(0), 0);
    ASSERT_TRUE(window->SaveDataFile(home.file(QStringLiteral("lost.tzu"))));
    EXPECT_FALSE(window->session().measuring());
    EXPECT_TRUE(Control<QAction>(*window, "menu_Start")->isEnabled());
    EXPECT_TRUE(Control<QToolButton>(*window, "btn_Start")->isEnabled());
}

TEST_F(LiveTest, AFileWrittenWhileMeasuringKeepsStartDisabled) {
    startMeasuring();
    ASSERT_TRUE(waitForPoints(0, 2));
    ASSERT_TRUE(window->SaveDataFile(home.file(QStringLiteral("running.tzu"))));
    EXPECT_TRUE(window->session().measuring());
    EXPECT_FALSE(Control<QAction>(*window, "menu_Start")->isEnabled());
    EXPECT_TRUE(Control<QAction>(*window, "menu_Stop")->isEnabled());
}

namespace {

// With "Переподключаться после потери связи" on, the sensor on a link the test can take away and
// bring back (a simulator behind a symbolic link in the program folder).
class ReconnectTest : public LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        WriteReconnect(true);
    }

    void startSensor(std::vector<std::string> arguments = {}) {
        arguments.insert(arguments.end(), {"--link", link().toStdString()});
        simulator = std::make_unique<CSimulatedSensor>(std::move(arguments));
        ASSERT_TRUE(simulator->started());
        SenslinkSetPortDevice(1, link().toLocal8Bit().constData());
    }

    QString link() const { return home.file(QStringLiteral("sensor-link")); }
    QString journalPath() const { return home.file(QStringLiteral("journal.tzj")); }
};

} // namespace

TEST_F(ReconnectTest, ALostLinkResumesIntoTheSameExperimentWhenTheSameSensorAnswers) {
    ASSERT_NO_FATAL_FAILURE(startSensor());
    openWindow();
    KeepJournalOf(*window, journalPath());
    Control<QAction>(*window, "menu_Start")->trigger();
    ASSERT_TRUE(window->session().measuring()) << messageTexts();
    ASSERT_TRUE(waitForPoints(0, 5));

    simulator.reset(); // the sensor goes away: its port is lost
    ASSERT_TRUE(waitFor([&] { return Control<QLabel>(*window, "title_ConnectError")->isVisible(); }));
    EXPECT_TRUE(window->session().measuring());
    const int before = points(0);

    ASSERT_NO_FATAL_FAILURE(startSensor()); // the same sensor, back on the same link
    ASSERT_TRUE(waitFor([&] {
        return !Control<QLabel>(*window, "title_ConnectError")->isVisible() && points(0) >= before + 5;
    }));
    EXPECT_TRUE(window->session().measuring());
    EXPECT_TRUE(messages.messages.empty()) << messageTexts();
    // The chart breaks its line over the gap, once; the times go on in the experiment's time base.
    const CChartGraph* torque = window->series(0);
    ASSERT_EQ(torque->breaks().size(), 1u);
    double widest = 0;
    for (int i = 1; i < static_cast<int>(torque->points().size()); ++i)
        widest = std::max(widest, torque->points().time(i) - torque->points().time(i - 1));
    EXPECT_GT(widest, 1.0);

    // The journal kept the readings on both sides, as the chart did.
    Control<QAction>(*window, "menu_Stop")->trigger();
    ASSERT_FALSE(window->session().measuring());
    const auto journal = ReadJournalFile(journalPath());
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->readings.size(), torque->points().size());
    // And so does the saved file.
    const QString saved = home.file(QStringLiteral("resumed.tzu"));
    ASSERT_TRUE(window->SaveDataFile(saved));
    const auto loaded = LoadDataFile(saved);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->data.series[0].count(), torque->points().size());
}

TEST_F(ReconnectTest, AnotherSensorOnThePortStopsTheMeasurement) {
    ASSERT_NO_FATAL_FAILURE(startSensor());
    openWindow();
    Control<QAction>(*window, "menu_Start")->trigger();
    ASSERT_TRUE(window->session().measuring()) << messageTexts();
    ASSERT_TRUE(waitForPoints(0, 3));
    simulator.reset();
    ASSERT_TRUE(waitFor([&] { return Control<QLabel>(*window, "title_ConnectError")->isVisible(); }));
    ASSERT_NO_FATAL_FAILURE(startSensor({"--id", "54321"}));
    ASSERT_TRUE(waitFor([&] { return !window->session().measuring(); }));
    EXPECT_TRUE(Control<QLabel>(*window, "title_ConnectError")->isVisible());
    EXPECT_TRUE(Control<QAction>(*window, "menu_Start")->isEnabled());
    EXPECT_FALSE(window->session().reconnecting());
}
