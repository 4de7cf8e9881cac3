// The record panel against the simulated sensor: a burst recorded, calculated and written, its view,
// the record-time box, and recordings that end early.
#include <cmath>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include "core/datafile/datafile.h"
#include "core/recording/recordchannel.h"
#include "gui/live/livefixture.h"
#include "gui/chart/controlchart.h"
#include "qcustomplot.h"
#include "support/movingspeed.h"
#include "support/control.h"

namespace {

// The text files go to the current folder: the test's own.
class RecordTest : public LiveTest {
protected:
    // The base comes first, as the folder in home is needed here. The current folder belongs to
    // the whole process, so the old one is remembered.
    void SetUp() override {
        LiveTest::SetUp();
        m_previousDir = QDir::currentPath();
        QDir::setCurrent(home.dir());
    }
    // The base is taken down while the test's folder is still current, so a file written on the
    // way out does not land in the real one.
    void TearDown() override {
        LiveTest::TearDown();
        QDir::setCurrent(m_previousDir);
    }

    // click() does nothing on a disabled button, so measuring must already be running. The time
    // has to be set first, as the box is locked during a recording.
    void startRecording(int seconds) {
        Control<QSpinBox>(*window, "CSpinEditTime")->setValue(seconds);
        Control<QToolButton>(*window, "btn_StartRecord")->click();
    }
    // Waits up to two minutes. An aborted recording also ends the wait, so callers check the
    // status text or the files to tell how it ended.
    bool waitForRecordingEnd() {
        return waitFor([&] { return !window->RecordingRunning(); }, 120000);
    }
    // Part 3 of the status bar carries the recording's messages.
    QString status() const { return window->StatusText(3); }

private:
    QString m_previousDir;
};

// Splits at line feeds, so a file that ends with one yields an extra empty entry at the end. An
// unreadable file gives an empty list, which the callers' size check turns into a failure.
std::vector<QByteArray> Lines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> split = file.readAll().split('\n');
    return {split.begin(), split.end()};
}

// Follows one burst from the click to the files: the controls while it runs, the controls
// afterwards, then the text file and temp.tzu. The counts rest on 5236 samples a second, so two
// seconds give 10472.
TEST_F(RecordTest, TwoSecondBurstWritesTheTextFileAndTheSummaryWithTheSimulatedSpeed) {
    startMeasuring({"--rpm", "1200"}); // one tooth, as the decoded record of ID 12345
    // The speed is worked out from tooth signals, so the 1200 rpm expected below holds only with
    // this tooth count.
    ASSERT_EQ(window->session().slotSensor(0)->ToothCount, 1);
    startRecording(2);
    ASSERT_TRUE(window->RecordingRunning());
    EXPECT_EQ(window->PendingRecordChannels, 1);
    EXPECT_TRUE(Control<QProgressBar>(*window, "GaugeRecord")->isVisible());
    EXPECT_EQ(Control<QProgressBar>(*window, "GaugeRecord")->maximum(), 4);
    EXPECT_TRUE(Control<QLabel>(*window, "RecordComment")->isVisible());
    EXPECT_EQ(Control<QLabel>(*window, "RecordComment")->text(), QStringLiteral("...процесс сбора"));
    EXPECT_EQ(status(), QStringLiteral("Начат сбор неусредненных данных..."));
    EXPECT_TRUE(Control<QTimer>(*window, "Timer_Experiment")->isActive());
    EXPECT_FALSE(Control<QToolButton>(*window, "btn_StartRecord")->isEnabled());
    EXPECT_FALSE(Control<QToolButton>(*window, "btn_Stop")->isEnabled());
    EXPECT_FALSE(Control<QSpinBox>(*window, "CSpinEditTime")->isEnabled());
    EXPECT_FALSE(
        Control<QSpinBox>(*window, "CSpinEditTime")->isVisible()); // the gauge has its place meanwhile

    ASSERT_TRUE(waitForRecordingEnd());
    EXPECT_TRUE(Control<QSpinBox>(*window, "CSpinEditTime")->isVisible());
    EXPECT_EQ(status(), QStringLiteral("Данные сохранены в файле Record1.txt"));
    EXPECT_FALSE(Control<QProgressBar>(*window, "GaugeRecord")->isVisible());
    EXPECT_FALSE(Control<QLabel>(*window, "RecordComment")->isVisible());
    EXPECT_FALSE(Control<QTimer>(*window, "Timer_Experiment")->isActive());
    EXPECT_TRUE(Control<QToolButton>(*window, "btn_StartRecord")->isEnabled());
    EXPECT_TRUE(Control<QToolButton>(*window, "btn_Stop")->isEnabled());
    EXPECT_TRUE(window->session().measuring());
    EXPECT_TRUE(messages.messages.empty()) << messageTexts();

    const auto lines = Lines(home.file(QStringLiteral("Record1.txt")));
    // 6 leading lines, 2 × 5236 sample lines and the empty entry after the last line feed: 10479
    // in all.
    ASSERT_EQ(lines.size(), 6u + 2 * 5236 + 1);
    EXPECT_EQ(lines[0], QByteArray("Channel: 1"));
    // One channel recorded, so there is one text file.
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("Record2.txt"))));

    const CExpected<SLoadedDataFile> loaded = LoadDataFile(home.file(QStringLiteral("temp.tzu")));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->data.header.Version, 0);
    EXPECT_EQ(loaded->data.series[0].count(), 2u * 5236);
    EXPECT_EQ(loaded->data.series[1].count(), 0u);
    // Series 0 holds the first slot's torque and series 8 its speed; series 1, for the slot not in
    // use, stays empty.
    const CSeriesData& speed = loaded->data.series[8];
    const SMovingSpeed moving = MovingSpeedOf(speed);
    // More than half of the 10472 samples must count as moving, so that the mean does not rest on
    // a few values. The tolerance of 6 is 0.5 % of 1200.
    ASSERT_GT(moving.samples, 5236);
    EXPECT_NEAR(moving.mean, 1200.0, 6.0);
}

TEST_F(RecordTest, ViewingWhileMeasuringAsksAndCancelKeepsMeasuringThenOkShowsTheBurst) {
    startMeasuring();
    startRecording(2);
    ASSERT_TRUE(waitForRecordingEnd());
    // Asserted, because a click on a disabled button would do nothing and the checks on the
    // question would mislead.
    ASSERT_TRUE(Control<QToolButton>(*window, "btn_ViewData")->isEnabled());

    // The recorder gives this answer when the question comes up, so it is set before the click.
    // Cancel must leave both the measurement and the window title alone.
    messages.answer = QMessageBox::Cancel;
    Control<QToolButton>(*window, "btn_ViewData")->click();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("Остановить измерения?"));
    EXPECT_TRUE(window->session().measuring());
    EXPECT_EQ(window->windowTitle().contains(QStringLiteral("temp.tzu")), false);

    messages.answer = QMessageBox::Ok;
    Control<QToolButton>(*window, "btn_ViewData")->click();
    EXPECT_FALSE(window->session().measuring());
    EXPECT_EQ(points(0), 2 * 5236);
    EXPECT_EQ(points(8), 2 * 5236);
    EXPECT_EQ(points(1), 0);
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("temp.tzu")));
    EXPECT_TRUE(Control<QAction>(*window, "menu_SaveAsText")->isEnabled());
    EXPECT_TRUE(Control<QToolButton>(*window, "btn_SaveAs")->isEnabled());
}

// Typed values outside 2 to 60 are brought to the nearer limit: "1" and "0" become 2, "99" and
// "600" become 60, and "30" stays.
TEST_F(RecordTest, RecordTimeBoxBringsTypedNumbersIntoTwoToSixty) {
    openWindow();
    QSpinBox* box = Control<QSpinBox>(*window, "CSpinEditTime");
    EXPECT_EQ(box->minimum(), 2);
    EXPECT_EQ(box->maximum(), 60);
    EXPECT_EQ(box->value(), 5);
    // No measurement runs in this test, so the box is enabled by hand to accept the keys.
    box->setEnabled(true);
    const struct {
        const char* typed;
        int value;
    } cases[] = {{"1", 2}, {"99", 60}, {"30", 30}, {"0", 2}, {"600", 60}};
    for (const auto& c : cases) {
        box->setFocus();
        // Selecting the old number makes the typed one replace it; Return then commits the text.
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(box->value(), c.value) << c.typed;
    }
}

TEST_F(RecordTest, StopDuringTheRecordingEndsItAndItsLateMessagesChangeNothing) {
    startMeasuring();
    // Thirty seconds is far longer than the test needs, so the stop falls inside the recording.
    startRecording(30);
    ASSERT_TRUE(window->RecordingRunning());
    // "Новый" asks to stop the measurement; the recording ends with it.
    Control<QAction>(*window, "menu_NewFile")->trigger();
    EXPECT_FALSE(window->session().measuring());
    EXPECT_FALSE(window->RecordingRunning());
    EXPECT_EQ(window->PendingRecordChannels, 0);
    EXPECT_FALSE(Control<QTimer>(*window, "Timer_Experiment")->isActive());
    EXPECT_FALSE(Control<QProgressBar>(*window, "GaugeRecord")->isVisible());
    EXPECT_EQ(status(), QStringLiteral("Запись прервана: измерения остановлены"));
    EXPECT_TRUE(Control<QAction>(*window, "menu_Start")->isEnabled());
    // The library's completion message of the cut-short channel was posted when its port closed
    // (inside the stop); delivered now, it is ignored.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(status(), QStringLiteral("Запись прервана: измерения остановлены"));
    // A burst that was cut short is not written out.
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("Record1.txt"))));
}

// A burst's torque (about 365 N·m here) and speed (1800 rpm) lie far outside the ranges of a live
// view: "Посмотреть" fits the axes to its values, so the lines are on the chart.
TEST_F(RecordTest, ViewingABurstFitsTheAxesToItsValues) {
    // A constant wave with no amplitude keeps the torque level, so its largest value stands for
    // the whole burst.
    startMeasuring({"--waveform", "constant", "--offset", "700", "--amplitude", "0", "--rpm", "1800"});
    startRecording(2);
    ASSERT_TRUE(waitForRecordingEnd());
    messages.answer = QMessageBox::Ok;
    Control<QToolButton>(*window, "btn_ViewData")->click();
    ASSERT_GT(points(0), 0);
    // Finds the largest magnitude, whatever its sign; an empty series gives 0, which the
    // assertions that follow reject.
    const auto largest = [&](int index) {
        const Chart::CChunkedPoints& p = window->series(index)->points();
        double magnitude = 0;
        for (std::size_t i = 0; i < p.size(); ++i)
            magnitude = std::max(magnitude, std::fabs(p.value(i)));
        return magnitude;
    };
    const double torque = largest(0);
    ASSERT_GT(torque, 300.0);
    // For a torque of about 365 the upper end must lie between 365 and 547.5, and the lower end at
    // -365 or below.
    EXPECT_GE(window->chart()->yAxis->range().upper, torque);
    EXPECT_LE(window->chart()->yAxis->range().lower, -torque);
    EXPECT_LE(window->chart()->yAxis->range().upper, torque * 1.5); // fitted, not merely large
    const double speed = largest(8);
    ASSERT_GT(speed, 1000.0);
    // The speed is read from the same axis, so the chart has to be switched first. For 1800 rpm
    // the upper end must then lie between 1800 and 2700.
    window->ChartControl->ShowSpeedChart();
    EXPECT_GE(window->chart()->yAxis->range().upper, speed);
    EXPECT_LE(window->chart()->yAxis->range().upper, speed * 1.5);
}

TEST_F(RecordTest, DestroyingTheWindowDuringARecordingReleasesItOnlyAfterItsPortIsClosed) {
    startMeasuring();
    startRecording(30);
    ASSERT_TRUE(window->RecordingRunning());
    // Copied out, because the session cannot be asked once the window is gone. The sensor ID is
    // non-zero now, so the 0 found later shows that the port was closed.
    const std::int32_t handle = window->session().slotHandle(0);
    ASSERT_GE(handle, 0);
    ASSERT_NE(_GetSensorID(handle), 0);
    // Neither a leak nor a write into freed buffers (the sanitizer run checks both).
    window.reset();
    EXPECT_EQ(_GetSensorID(handle), 0); // the port went with the window, before its buffers
    // The messages the closing ports posted are delivered to nobody.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

TEST_F(RecordTest, LostLinkDuringTheRecordingEndsItCleanly) {
    // The link is set to drop while the 20-second recording is still running, so the loss ends it
    // and not the full time.
    startMeasuring({"--disconnect-after", "3"});
    startRecording(20);
    ASSERT_TRUE(window->RecordingRunning());
    // Waits for the measurement to stop, not the recording: by then the recording must already be
    // over, its timer stopped and the gauge hidden.
    ASSERT_TRUE(waitFor([&] { return !window->session().measuring(); }));
    EXPECT_FALSE(window->RecordingRunning());
    EXPECT_FALSE(Control<QTimer>(*window, "Timer_Experiment")->isActive());
    EXPECT_FALSE(Control<QProgressBar>(*window, "GaugeRecord")->isVisible());
    EXPECT_TRUE(Control<QAction>(*window, "menu_Start")->isEnabled());
    EXPECT_FALSE(Control<QToolButton>(*window, "btn_StartRecord")->isEnabled());
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("Record1.txt"))));
}

TEST_F(RecordTest, NoChannelStartedLeavesTheControlsAndSaysSo) {
    startMeasuring();
    // The port records for someone else already: the library refuses a second recording.
    std::vector<SRawSample> other(30 * 5236);
    // The library works with this structure and the buffer above for as long as the other
    // recording lasts, so both must live until the ports are closed at the end of the test.
    SRecInfo otherInfo{};
    ASSERT_EQ(_StartRec(window->session().slotHandle(0), other.data(), &otherInfo,
                        static_cast<std::int32_t>(other.size())),
              1);
    startRecording(2);
    // A refused start must leave the panel as if the button had not been pressed, apart from the
    // status text.
    EXPECT_FALSE(window->RecordingRunning());
    EXPECT_EQ(window->PendingRecordChannels, 0);
    EXPECT_FALSE(Control<QTimer>(*window, "Timer_Experiment")->isActive());
    EXPECT_FALSE(Control<QProgressBar>(*window, "GaugeRecord")->isVisible());
    EXPECT_TRUE(Control<QToolButton>(*window, "btn_StartRecord")->isEnabled());
    EXPECT_TRUE(Control<QToolButton>(*window, "btn_Stop")->isEnabled());
    EXPECT_EQ(status(), QStringLiteral("Запись не начата: датчик не ответил"));
    // The other recording's completion (the port closes) reaches a window with no recording.
    Control<QAction>(*window, "menu_Stop")->trigger();
    EXPECT_FALSE(window->session().measuring());
    // Also ends the other recording before its buffer goes out of scope.
    _CloseAllPorts(); // posts the completion on its way out
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // The foreign completion must not be taken for the window's own, so the earlier text still
    // stands.
    EXPECT_EQ(status(), QStringLiteral("Запись не начата: датчик не ответил"));
}

} // namespace
