// Live measurement in the main window against the simulated sensor: connection and identification,
// readings on the indicators and the chart, the lost link, the overload alarm, the control panel.
#include <QAction>
#include <QPointer>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QRadioButton>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

#include "core/sensors/sensorparams.h"
#include "core/settings/optionlists.h"
#include "gui/main/helpwindow.h"
#include "gui/sensors/soundalert.h"
#include "core/session/slotreader.h"
#include "livefixture.h"
#include "support/control.h"

namespace {

// Simulator defaults: ID 12345 (a decodable Q63 of 2000 N·m, coefficient 0.52124053), constant
// raw torque 1000, 1500 rpm, 25 degrees.
constexpr double kDefaultTorque = 1000 * 0.52124053;

// An empty series gives an empty string, because back() on an empty container is undefined; a
// failing expectation can therefore print this without a check of its own.
QString lastValueText(const CChartGraph* graph) {
    return graph->points().empty() ? QString() : QString::number(graph->points().back().value);
}

// The series must hold at least one point; the callers wait for points before they ask.
double lastValue(const CChartGraph* graph) {
    return graph->points().back().value;
}

} // namespace

// Waiting for three torque points also makes index 2 valid in the time comparison further down.
TEST_F(LiveTest, StartIdentifiesTheSensorAndShowsReadingsOnIndicatorsAndAllThreeSeries) {
    startMeasuring();
    ASSERT_TRUE(waitForPoints(0, 3));
    EXPECT_TRUE(messages.messages.empty()) << messageTexts();

    EXPECT_EQ(window->StatusText(1), QStringLiteral("ID  :  Д1-12345"));
    EXPECT_TRUE(window->StatusText(2).startsWith(QStringLiteral(" Начало : ")));
    EXPECT_EQ(Control<QLabel>(*window, "Label_Model")->text(), QStringLiteral("Q63-2K"));
    EXPECT_EQ(Control<QLabel>(*window, "LSensorTitle")->text(), QStringLiteral("Датчик крутящего момента"));
    ASSERT_NE(window->session().slotSensor(0), nullptr);
    EXPECT_EQ(window->session().slotSensor(0)->SensorID, 12345);
    EXPECT_EQ(window->TorqueDecimals, 0);

    // Torque, power and speed series of slot 1 all receive the reading's time.
    for (const int series : {0, 4, 8})
        EXPECT_GE(points(series), 3) << series;
    // One reading feeds both series, so the same index must carry the very same time; hence an
    // exact comparison and no tolerance.
    EXPECT_EQ(window->series(0)->points().time(2), window->series(8)->points().time(2));
    // Raw 1000 times 0.52124053 is about 521.24, so a last value between roughly 520.2 and 522.2
    // passes.
    EXPECT_NEAR(lastValue(window->series(0)), kDefaultTorque, 1.0)
        << lastValueText(window->series(0)).toStdString();

    EXPECT_FALSE(Control<QLabel>(*window, "LabelMoment1")->text().isEmpty());
    EXPECT_FALSE(Control<QLabel>(*window, "LabelFreq1")->text().isEmpty());
    EXPECT_FALSE(Control<QLabel>(*window, "LabelPower1")->text().isEmpty());
    EXPECT_TRUE(Control<QFrame>(*window, "PTemperature")->isVisible());
    EXPECT_TRUE(Control<QWidget>(*window, "Panel_Freq")->isVisible());
    EXPECT_TRUE(Control<QWidget>(*window, "Panel_Power")->isVisible());
    EXPECT_TRUE(Control<QFrame>(*window, "Panel_Indicator")->isVisible());
    EXPECT_FALSE(Control<QFrame>(*window, "Panel_WaitID")->isVisible());
    EXPECT_FALSE(Control<QAction>(*window, "menu_Start")->isEnabled());
    EXPECT_TRUE(Control<QAction>(*window, "menu_Stop")->isEnabled());
    EXPECT_TRUE(Control<QAction>(*window, "menu_SaveFile")->isEnabled());
    EXPECT_TRUE(Control<QAction>(*window, "MICalibration")->isEnabled());

    // The speed reaches its simulated value once the speed gate has run.
    ASSERT_TRUE(waitFor([&] { return std::abs(lastValue(window->series(8)) - 1500) < 15; }));
    // Checked after the wait for the speed, because power needs both factors: the torque is about
    // 521 from the start, but the speed gets near 1500 later.
    EXPECT_GT(lastValue(window->series(4)), 0);
}

// Identification happens during the start, so the sensor file has to be written before
// startMeasuring. The second half calls AdaptToSensor directly, to show that the hidden controls
// come back without a new connection.
TEST_F(LiveTest, ASensorWithoutSpeedHidesSpeedAndPowerAndALaterOneShowsThemAgain) {
    // A sensor file in the program folder comes before the ID's digits.
    CSensorParams params;
    SSensorInfo record;
    // Lookup fills the whole record for the simulator's default ID, so the file written below
    // differs from it just in the rotation flag and the title.
    ASSERT_TRUE(params.Lookup(12345, record));
    record.NonRotating = 1;
    record.setTitle(QStringLiteral("Датчик силы"));
    ASSERT_TRUE(params.WriteSensorFile(record).ok());

    startMeasuring();
    ASSERT_TRUE(waitForPoints(0, 1));
    // isHidden asks for the widget's own hidden state; isVisible would also be false when merely a
    // parent is hidden. The casts give the list one element type, since Control returns pointers
    // of different classes here.
    for (QWidget* hidden : {static_cast<QWidget*>(Control<QWidget>(*window, "Panel_Freq")),
                            static_cast<QWidget*>(Control<QWidget>(*window, "Panel_Power")),
                            static_cast<QWidget*>(Control<QRadioButton>(*window, "RB_VisibleFreq")),
                            static_cast<QWidget*>(Control<QRadioButton>(*window, "RB_VisiblePower"))})
        EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    EXPECT_EQ(Control<QLabel>(*window, "LSensorTitle")->text(), QStringLiteral("Датчик силы"));

    record.NonRotating = 0;
    // The same record with the flag cleared must undo the hiding: a window that could only hide
    // these controls would fail the loop below.
    window->AdaptToSensor(record);
    for (QWidget* shown : {static_cast<QWidget*>(Control<QWidget>(*window, "Panel_Freq")),
                           static_cast<QWidget*>(Control<QWidget>(*window, "Panel_Power")),
                           static_cast<QWidget*>(Control<QRadioButton>(*window, "RB_VisibleFreq")),
                           static_cast<QWidget*>(Control<QRadioButton>(*window, "RB_VisiblePower"))})
        EXPECT_FALSE(shown->isHidden()) << shown->objectName().toStdString();
}

// One way a connection can fail: the simulator's arguments and the message texts expected from it,
// in the order they appear. The texts are UTF-8 and are converted where they are compared. The
// name becomes part of the test's name and also selects the case without a port.
struct ConnectionFailureCase {
    const char* name;
    std::vector<std::string> simulator;
    std::vector<const char*> messages;

    // GoogleTest finds this by argument-dependent lookup and prints the case by name instead of
    // dumping the bytes of the struct.
    friend void PrintTo(const ConnectionFailureCase& c, std::ostream* os) { *os << c.name; }
};

// WithParamInterface adds just the parameter: LiveTest already brings the test base class, and
// TestWithParam would bring a second one.
class ConnectionFailureTest : public LiveTest, public ::testing::WithParamInterface<ConnectionFailureCase> {};

// The connection attempt runs inside the trigger of menu_Start, so its messages and the idle state
// are checked right after it, without a wait.
TEST_P(ConnectionFailureTest, ShowsItsMessagesAndReturnsToIdle) {
    const ConnectionFailureCase& c = GetParam();
    startSimulator(c.simulator);
    // Must come after startSimulator, which points port 1 at the simulator; in the other order the
    // missing device would be replaced by a working one.
    if (std::string(c.name) == "NoPort")
        SenslinkSetPortDevice(1, (home.dir() + QStringLiteral("/no-such-tty")).toLocal8Bit().constData());
    openWindow();
    Control<QAction>(*window, "menu_Start")->trigger();

    // An assertion, not an expectation: the loop indexes both lists with the same i, and back()
    // below needs at least one message, which each case has.
    ASSERT_EQ(messages.messages.size(), c.messages.size()) << messageTexts();
    for (std::size_t i = 0; i < c.messages.size(); ++i)
        EXPECT_EQ(messages.messages[i].text, QString::fromUtf8(c.messages[i])) << i;
    // Caption and icon are checked on the last message, the one that ends the attempt; the case
    // with the unknown ID has another message before it.
    EXPECT_EQ(messages.messages.back().caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(messages.messages.back().icon, QMessageBox::Critical);
    EXPECT_FALSE(window->session().measuring());
    EXPECT_FALSE(Control<QFrame>(*window, "Panel_Indicator")->isVisible());
    EXPECT_FALSE(Control<QFrame>(*window, "Panel_WaitID")->isVisible());
    EXPECT_TRUE(window->StatusText(1).isEmpty());
    EXPECT_TRUE(Control<QAction>(*window, "menu_Start")->isEnabled());
    // A slot without an open port has the handle -1, so the failed attempt has to close what it
    // opened.
    EXPECT_EQ(window->session().slotHandle(0), -1);
    EXPECT_EQ(window->session().slotSensor(0), nullptr);
}

// The last argument names each instance after its case, as in
// Live/ConnectionFailureTest.ShowsItsMessagesAndReturnsToIdle/NoPort. GoogleTest requires these
// names to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Live, ConnectionFailureTest,
                         ::testing::Values(ConnectionFailureCase{"NoPort", {}, {"Ошибка открытия порта!"}},
                                           ConnectionFailureCase{
                                               "NoAnswer", {"--id-delay", "60"}, {"Нет ответа от датчика"}},
                                           ConnectionFailureCase{"UnknownId",
                                                                 {"--id", "99999"},
                                                                 {"Неизвестные параметры датчика [ID=99999]",
                                                                  "Нет ответа от датчика"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The simulator's disconnect closes the pseudo-terminal: the library reports the port lost. The
// thread's own path (a sensor that falls silent) is in linkloss_test.cpp.
TEST_F(LiveTest, APortLostAfterTheFirstReadingStopsWithTheWarningAndKeepsThePoints) {
    startMeasuring({"--disconnect-after", "2"});
    ASSERT_TRUE(waitForPoints(0, 1));
    ASSERT_TRUE(waitFor([&] { return !window->session().measuring(); }));
    ASSERT_TRUE(waitFor([&] { return Control<QLabel>(*window, "title_ConnectError")->isVisible(); }));
    EXPECT_EQ(Control<QLabel>(*window, "title_ConnectError")->text(),
              QStringLiteral("ВНИМАНИЕ! Нет связи с датчиком"));
    EXPECT_TRUE(Control<QAction>(*window, "menu_Start")->isEnabled());
    EXPECT_FALSE(Control<QAction>(*window, "menu_Stop")->isEnabled());
    // The loss ends the measurement but does not clear the chart.
    EXPECT_GE(points(0), 1);
    EXPECT_TRUE(messages.messages.empty()) << messageTexts();

    // A new start after the loss runs one thread on the new connection.
    startSimulator();
    // The window is the same one that lost its link, so this start works on the state the loss
    // left behind: the warning must go, and a thread of the old connection still being counted
    // would make readerCount 2.
    Control<QAction>(*window, "menu_Start")->trigger();
    ASSERT_TRUE(window->session().measuring()) << messageTexts();
    EXPECT_FALSE(Control<QLabel>(*window, "title_ConnectError")->isVisible());
    EXPECT_EQ(window->session().readerCount(), 1u);
    EXPECT_NE(window->session().slotReader(0), nullptr);
    ASSERT_TRUE(waitForPoints(0, 2));
}

// The test takes the record away itself while the thread still reads, then calls the window's two
// display methods as a late reading would. No events are processed between taking the count and
// comparing it, so a real reading cannot change it meanwhile.
TEST_F(LiveTest, AReadingForAReleasedRecordIsDropped) {
    startMeasuring();
    ASSERT_TRUE(waitForPoints(0, 1));
    window->session().assignSlotSensor(0, std::nullopt);
    const int before = points(0);
    window->AddPoints(0, 1e6, 1, 1, 1);
    window->ShowTorque(0, 1e9f); // would be an overload
    EXPECT_EQ(points(0), before);
    EXPECT_FALSE(window->SoundAlert->isSlotActive(0));
}

// The rated value is 2000 N·m. Raw -2000 is about -1042 N·m, within it, so the alert and the
// colour change back and forth with the square wave.
TEST_F(LiveTest, OverloadTurnsTheTorqueRedAndStartsTheAlertUntilItIsBackUnderTheRatedValue) {
    // Raw 4000 (2085 N·m, above 2000) for one second, then raw -2000 for one second.
    startMeasuring({"--waveform", "square", "--amplitude", "3000", "--offset", "1000", "--frequency", "0.5"});
    // Reads the palette anew at each call, since the window changes the colour while the test
    // waits.
    const auto torqueColour = [&] {
        return Control<QLabel>(*window, "LabelMoment1")->palette().color(QPalette::WindowText);
    };
    // The colour is checked directly after the alert's state, without a second wait: one reading
    // has to change both.
    ASSERT_TRUE(waitFor([&] { return window->SoundAlert->isSlotActive(0); }));
    EXPECT_EQ(torqueColour(), QColor(Qt::red));
    ASSERT_TRUE(waitFor([&] { return !window->SoundAlert->isSlotActive(0); }));
    EXPECT_NE(torqueColour(), QColor(Qt::red));
}

// Both boxes are changed during a running measurement. The readings' own times show that the
// averaging took effect; for the filter the test checks the settings and that readings go on.
TEST_F(LiveTest, AveragingAndFilterChangesReachTheLibraryWhileMeasuring) {
    startMeasuring();
    ASSERT_TRUE(waitForPoints(0, 2));
    // The options dialog fills the box in the program; this window was made on its own.
    window->SetFilterListEntries(
        FilterListEntries(FilterListForm::Short, QStringLiteral("Гц"), QStringLiteral("Нет")));

    // "1" second: the readings' own times step by about one second from then on.
    Control<QComboBox>(*window, "ComboBoxPeriodMoment")->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt sends when the user picks an entry, so the
    // test emits it to reach the window's handler.
    emit Control<QComboBox>(*window, "ComboBoxPeriodMoment")->activated(2);
    EXPECT_EQ(window->StatusText(3), QStringLiteral("Установлено время усреднения - 1,0"));
    // The fixture wrote 0.2 seconds, so 1.0 here can only come from the choice just made.
    EXPECT_FLOAT_EQ(ReadPeriodMomentSec(), 1.0f);
    // The time between the last two points. With fewer than two it gives 0, because n - 2 on an
    // unsigned size would wrap around.
    const auto lastStep = [&] {
        const Chart::CChunkedPoints& data = window->series(0)->points();
        const std::size_t n = data.size();
        return n < 2 ? 0.0 : data.time(n - 1) - data.time(n - 2);
    };
    const int before = points(0);
    // Three new points put the last step wholly after the change: with 10 points before, it lies
    // between the 12th and the 13th. The limit of 0.8 tells a step of one second from the
    // fixture's 0.2.
    ASSERT_TRUE(waitFor([&] { return points(0) >= before + 3 && lastStep() > 0.8; })) << lastStep();
    EXPECT_LT(lastStep(), 1.2);

    Control<QComboBox>(*window, "LB_Filter")->setCurrentIndex(1);
    emit Control<QComboBox>(*window, "LB_Filter")->activated(1);
    EXPECT_EQ(window->StatusText(3), QStringLiteral("Установлен фильтр - 1000 Гц"));
    EXPECT_EQ(ReadTypeFilter(), 1);
    // The choice must reach the options held in memory as well as the stored setting read above.
    EXPECT_EQ(ProgramOptions().TypeFilter, 1);
    const int afterFilter = points(0);
    // Readings must keep coming after the filter was changed on the open link.
    ASSERT_TRUE(waitForPoints(0, afterFilter + 2));
    EXPECT_TRUE(window->session().measuring());
}

TEST_F(LiveTest, IncreasedResolutionAddsADecimalFromTheNextReading) {
    startMeasuring();
    ASSERT_TRUE(waitForPoints(0, 1));
    ASSERT_TRUE(waitFor([&] { return !Control<QLabel>(*window, "LabelMoment1")->text().isEmpty(); }));
    // The comma is the decimal separator of the shown text: a torque of about 521 has none until a
    // decimal is added, as in 521,2.
    EXPECT_FALSE(Control<QLabel>(*window, "LabelMoment1")->text().contains(QLatin1Char(',')))
        << Control<QLabel>(*window, "LabelMoment1")->text().toStdString();

    // A real click, so that the box's own handling runs; the assertion after it tells a click that
    // missed from a handler that did nothing.
    QTest::mouseClick(Control<QCheckBox>(*window, "CB_IncreaseCapacity"), Qt::LeftButton);
    ASSERT_TRUE(Control<QCheckBox>(*window, "CB_IncreaseCapacity")->isChecked());
    EXPECT_EQ(window->StatusText(3), QStringLiteral("Установлена увеличенная разрядность"));
    EXPECT_TRUE(ReadAddTochnost());
    // The label changes with the next reading and not with the click, so this has to be waited
    // for.
    ASSERT_TRUE(waitFor([&] {
        return Control<QLabel>(*window, "LabelMoment1")->text().contains(QLatin1Char(','));
    })) << Control<QLabel>(*window, "LabelMoment1")->text().toStdString();
}

TEST_F(LiveTest, StopAsksThenBlanksTheIndicatorsAndKeepsThePoints) {
    startMeasuring();
    ASSERT_TRUE(waitForPoints(0, 2));

    // The recorder gives this answer to the window's question; with Cancel the measurement must
    // run on as if nothing had been asked.
    messages.answer = QMessageBox::Cancel;
    Control<QAction>(*window, "menu_Stop")->trigger();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("Остановить измерения?"));
    EXPECT_TRUE(window->session().measuring());

    messages.answer = QMessageBox::Ok;
    Control<QAction>(*window, "menu_Stop")->trigger();
    // The state changes within the trigger itself, whereas the thread may need longer to end; that
    // is why the waits follow further down.
    EXPECT_FALSE(window->session().measuring());
    EXPECT_TRUE(Control<QAction>(*window, "menu_Start")->isEnabled());
    EXPECT_TRUE(Control<QAction>(*window, "menu_SaveFile")->isEnabled());
    EXPECT_FALSE(Control<QAction>(*window, "MICalibration")->isEnabled());
    // The thread ends on its own; nothing arrives after the stop.
    ASSERT_TRUE(waitFor([&] {
        for (int slot = 0; slot < TfrmMain::kSlotCount; ++slot)
            if (window->session().slotReader(slot) != nullptr)
                return false;
        return true;
    }));
    // Every step a thread posted came before its end: delivering what is queued shows them all.
    ASSERT_TRUE(waitFor([&] { return window->session().readerCount() == 0; }));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const int kept = points(0);
    EXPECT_GE(kept, 2);
    // A second delivery after the count was taken: a step still in the queue would add a point
    // here and make the comparison fail.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(points(0), kept);
    EXPECT_TRUE(Control<QLabel>(*window, "LabelMoment1")->text().isEmpty());
    // The record stays for the windows that show it after a stop.
    EXPECT_NE(window->session().slotSensor(0), nullptr);
}

// Closing asks the same question as the stop does, and the answer decides both the measurement and
// the window.
TEST_F(LiveTest, ClosingWhileMeasuringAsksAndCancelKeepsMeasuring) {
    startMeasuring();
    ASSERT_TRUE(waitForPoints(0, 1));
    messages.answer = QMessageBox::Cancel;
    // close() returns false when the window ignores the close event, which is how Cancel keeps it
    // open.
    EXPECT_FALSE(window->close());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("Остановить измерения?"));
    EXPECT_EQ(messages.messages[0].caption, QStringLiteral("Предупреждение"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->session().measuring());
    const int before = points(0);
    // New points show that the thread still reads; the measuring flag alone would not prove it.
    ASSERT_TRUE(waitForPoints(0, before + 2));

    messages.answer = QMessageBox::Ok;
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->session().measuring());
}

TEST_F(LiveTest, DestroyingTheWindowWhileAThreadReadsEndsTheThread) {
    startMeasuring();
    ASSERT_TRUE(waitForPoints(0, 1));
    // A QPointer turns null when its object is deleted, so the thread's end can be checked after
    // the window is gone; a plain pointer would dangle.
    const QPointer<const session::TViewThread> thread = window->session().slotReader(0);
    // These two assertions give the last check its meaning: a pointer that was null from the start
    // would pass it too.
    ASSERT_FALSE(thread.isNull());
    ASSERT_TRUE(thread->isRunning());
    window.reset(); // no stop first: the destructor ends the thread, waits for it and deletes it
    EXPECT_TRUE(thread.isNull());
}

// The trigger does not return until the wait for the ID is over, so the checks during the wait run
// from a timer set beforehand, which also closes the window to end it.
TEST_F(LiveTest, TheIdWaitShowsItsPanelKeepsTheWindowWorkingAndEndsWhenTheWindowCloses) {
    startSimulator({"--id-delay", "60"});
    openWindow();
    bool panelShown = false;
    bool startDisabled = false;
    // Runs only if the wait processes the window's events.
    QTimer::singleShot(500, window.get(), [&] {
        // Results are stored in flags and judged after the trigger returns, because both states
        // change again once the wait ends.
        panelShown = Control<QFrame>(*window, "Panel_WaitID")->isVisible();
        startDisabled = !Control<QAction>(*window, "menu_Start")->isEnabled();
        window->close();
    });
    Control<QAction>(*window, "menu_Start")->trigger();
    EXPECT_TRUE(panelShown);
    EXPECT_TRUE(startDisabled);
    // The same simulator arguments give a "no answer" message in ConnectionFailureTest; a wait
    // ended by closing the window must stay silent.
    EXPECT_TRUE(messages.messages.empty()) << messageTexts();
    EXPECT_FALSE(window->session().measuring());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->session().slotHandle(0), -1);
}

// Calls what the options dialog would call. All changes must show in the controls at once, and the
// new averaging in the times of the readings that follow.
TEST_F(LiveTest, OptionsAcceptedWhileMeasuringTakeEffectAtOnce) {
    startMeasuring();
    ASSERT_TRUE(waitForPoints(0, 2));
    window->SetFilterListEntries(
        FilterListEntries(FilterListForm::Full, QStringLiteral("Гц"), QStringLiteral("Нет")));
    // 1.0 is the averaging time, entry 2 of its box; false switches the sound alert off and true
    // turns the increased resolution on. The filter value 3 ends up at entry 2 of the list, so the
    // value and the list index are not interchangeable.
    window->OptionsAccepted(2.0f, 1.0f, 3, false, true);
    EXPECT_EQ(Control<QComboBox>(*window, "ComboBoxPeriodMoment")->currentIndex(), 2);
    EXPECT_EQ(Control<QComboBox>(*window, "LB_Filter")->currentIndex(), 2);
    EXPECT_TRUE(Control<QCheckBox>(*window, "CB_IncreaseCapacity")->isChecked());
    EXPECT_TRUE(ReadAddTochnost());
    EXPECT_FALSE(window->SoundAlert->IsEnabled());
    EXPECT_EQ(window->StatusText(3), QStringLiteral("Изменены параметры"));
    const auto lastStep = [&] {
        const Chart::CChunkedPoints& data = window->series(0)->points();
        const std::size_t n = data.size();
        return n < 2 ? 0.0 : data.time(n - 1) - data.time(n - 2);
    };
    const int before = points(0);
    // As in the averaging test, three new points keep the step clear of the change, and 0.8 lies
    // between the old 0.2 and the new 1.0 seconds.
    ASSERT_TRUE(waitFor([&] { return points(0) >= before + 3 && lastStep() > 0.8; })) << lastStep();
}

TEST_F(LiveTest, ASensorWithoutTemperatureHidesTheTemperaturePanel) {
    startMeasuring({"--temperature", "none"});
    ASSERT_TRUE(waitForPoints(0, 2));
    EXPECT_TRUE(Control<QFrame>(*window, "PTemperature")->isHidden());
    // The missing temperature must not hold back the rest of the reading.
    EXPECT_FALSE(Control<QLabel>(*window, "LabelMoment1")->text().isEmpty());
}

TEST_F(LiveTest, PortsLostEndTheMeasurementAndReleaseTheRecordButALateMessageOfAnotherPortDoesNot) {
    startMeasuring();
    ASSERT_TRUE(waitForPoints(0, 1));
    // Kept in a variable because the slot's handle becomes -1 once the loss is handled.
    const std::int32_t handle = window->session().slotHandle(0);
    ASSERT_GE(handle, 0);

    // A handle that is not this slot's stands for a message of another port, which the window must
    // ignore.
    TfrmMain::PostLibraryMessage(window.get(), UM_PORTLOST, handle + 100, 0);
    // The message is queued, so it has to be delivered before the checks; otherwise they would
    // pass without the window having seen it.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->session().measuring());
    EXPECT_NE(window->session().slotSensor(0), nullptr);

    TfrmMain::PostLibraryMessage(window.get(), UM_PORTLOST, handle, 0);
    ASSERT_TRUE(waitFor([&] { return !window->session().measuring(); }));
    EXPECT_EQ(window->session().slotHandle(0), -1);
    // Unlike a stop by the user, which keeps the record, a lost port releases it.
    EXPECT_EQ(window->session().slotSensor(0), nullptr);
    EXPECT_FALSE(Control<QFrame>(*window, "Panel_Indicator")->isVisible());
    EXPECT_TRUE(Control<QLabel>(*window, "title_ConnectError")->isVisible());
    EXPECT_TRUE(Control<QAction>(*window, "menu_Start")->isEnabled());
    EXPECT_FALSE(Control<QAction>(*window, "menu_Stop")->isEnabled());
    ASSERT_TRUE(waitFor([&] { return window->session().readerCount() == 0; }));
    // Every step the thread posted came before its end: nothing is left to arrive.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const int kept = points(0);
    // Delivers once more after the count was taken, so that a leftover step would show as an extra
    // point.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(points(0), kept);
    EXPECT_TRUE(messages.messages.empty()) << messageTexts();
}

// ConnectSensors is called directly, without starting a measurement. Both rows use the same
// window, the unknown ID first, so the second also shows that a failed identification does not
// spoil the next one.
TEST_F(LiveTest, TheSensorIdPanelEndsInTheIdOrInTheNoFilterWord) {
    const std::pair<const char*, QString> rows[] = {{"99999", QStringLiteral("ID  :  Д1-Нет")},
                                                    {"12345", QStringLiteral("ID  :  Д1-12345")}};
    openWindow();
    for (const auto& [id, expected] : rows) {
        startSimulator({"--id", id});
        window->ConnectSensors();
        // Read before the link is closed: after a failed start through the menu this panel is
        // empty again.
        EXPECT_EQ(window->StatusText(1), expected) << id;
        // Frees port 1 before the next row puts a new simulator on it.
        window->CloseLink();
    }
}
