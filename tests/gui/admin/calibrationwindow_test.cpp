// The calibration window against a running simulated sensor and two simulated voltmeters, each on
// a pseudo-terminal of its own.
#include "gui/admin/calibrationwindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>

#include "gui/live/livefixture.h"
#include "core/calibration/calibrationkey.h"
#include "core/calibration/calibrationrunning.h"
#include "core/calibration/calibrationtable.h"
#include "core/calibration/voltmeterreader.h"
#include "core/display/numberformat.h"
#include "core/platform/applocale.h"
#include "core/platform/registry.h"
#include "core/role/userrole.h"
#include "core/session/livereadings.h"
#include "support/simulatedvoltmeter.h"
#include "support/control.h"

namespace {

// Port numbers for the two voltmeters. SenslinkSetPortDevice maps each to a simulator's
// pseudo-terminal, or to a path that leads nowhere when a test needs a port that cannot be opened.
constexpr int kLeftPort = 5;
constexpr int kRightPort = 6;

// Adds the two voltmeters, the stored bench settings and the calibration table to the live
// fixture. Measuring has to start before writeTable, which needs the sensor, and the stored values
// have to be written before openCalibration, since the window loads them when it is shown.
class CalibrationWindowTest : public LiveTest {
protected:
    // The base goes first, while the port mappings and the voltmeters still exist, so a reader
    // still open at that point keeps its device. The role and the running flag belong to the
    // process and not to the fixture; left as they are, they would carry over into the next test.
    void TearDown() override {
        LiveTest::TearDown();
        SenslinkSetPortDevice(kLeftPort, nullptr);
        SenslinkSetPortDevice(kRightPort, nullptr);
        voltmeters.clear();
        SetCurrentUserRole(Operator);
        CalibrationRunning() = false;
    }

    // The arguments in more follow the common ones, for a waveform or a time to go away. The
    // simulator has to be started before its path can be mapped to the port. ASSERT_TRUE leaves
    // only this helper, so after a failed start the test itself goes on without a voltmeter.
    void startVoltmeter(int port, const std::string& value, std::vector<std::string> more = {}) {
        std::vector<std::string> arguments = {"--value", value, "--rate", "50"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        auto voltmeter = std::make_unique<CSimulatedVoltmeter>(arguments);
        ASSERT_TRUE(voltmeter->started());
        SenslinkSetPortDevice(port, voltmeter->path().c_str());
        voltmeters.push_back(std::move(voltmeter));
    }

    // The bench settings the window loads when it is shown.
    static void writeBench(int left, int right, const QString& zero, const QString& lever) {
        CRegistryKey key = CRegistryKey::openOrCreate();
        key.writeInt(QStringLiteral("ComPortL"), left);
        key.writeInt(QStringLiteral("ComPortR"), right);
        // Zero and lever are stored as text with a decimal comma, just as the window's edits hold
        // them; the simulator's arguments use a point.
        key.writeString(QStringLiteral("NolDatchika"), zero);
        key.writeString(QStringLiteral("DlinaRychaga"), lever);
        ASSERT_TRUE(key.flush());
    }

    // The key is built from the current sensor, whose pointer is dereferenced here, so call this
    // only while a sensor is connected. The two values are stored as text and come back in the
    // edits unchanged.
    void writeTable(const QString& koeficient, const QString& napr) {
        ASSERT_TRUE(calibration::SaveCalibration(
            calibration::TablePath(), BuildCalibrationKey(*window->CurrentSensor()), {koeficient, napr}));
    }

    // The window starts as the command line says (an operator); the administrator logs in.
    TFCalibration* openCalibration(std::uint8_t role = Administrator) {
        // The role is set before the trigger because a disabled action ignores it. A role or state
        // that may not calibrate therefore leaves FCalibration null, and the tests take that null
        // as the refusal. Pending events are handled before the return, so work queued by the
        // opening is done when the caller looks.
        SetCurrentUserRole(role);
        Control<QAction>(*window, "MICalibration")->trigger();
        QCoreApplication::processEvents();
        return window->FCalibration;
    }

    // Looks the control up by its object name. A missing window or control is reported, but
    // EXPECT_NE does not stop the test and the null is still returned, so check the window with
    // ASSERT_NE before using the result.
    template <class T>
    T* control(const char* name) const {
        T* found = window->FCalibration ? window->FCalibration->findChild<T*>(QLatin1String(name)) : nullptr;
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString text(const char* name) const { return control<QLabel>(name)->text(); }

    // Keeps the simulators running until TearDown; dropping one earlier would take its port away
    // from the reader.
    std::vector<std::unique_ptr<CSimulatedVoltmeter>> voltmeters;
};

TEST_F(CalibrationWindowTest, BothDisplaysShowTheTorqueByTheFormulaAndTheSnapshotAddsThem) {
    startMeasuring();
    startVoltmeter(kLeftPort, "1.5");
    startVoltmeter(kRightPort, "-250");
    writeBench(kLeftPort, kRightPort, QStringLiteral("0,125"), QStringLiteral("2"));
    writeTable(QStringLiteral("0,5"), QStringLiteral("4"));
    TFCalibration* calibration = openCalibration();
    ASSERT_NE(calibration, nullptr);
    ASSERT_TRUE(calibration->isVisible());
    EXPECT_EQ(control<QLineEdit>("EKoeficient")->text(), QStringLiteral("0,5"));
    EXPECT_EQ(control<QLineEdit>("ENaprMosta")->text(), QStringLiteral("4"));
    EXPECT_EQ(control<QLineEdit>("ETypDatchika")->text(), window->CurrentSensor()->typeName());
    EXPECT_EQ(control<QLineEdit>("EIdentificator")->text(),
              QString::number(window->CurrentSensor()->SensorID));

    control<QPushButton>("BNachatKalibrovku")->click();
    EXPECT_TRUE(CalibrationRunning());
    EXPECT_FALSE(control<QPushButton>("BNachatKalibrovku")->isEnabled());
    EXPECT_TRUE(control<QPushButton>("Btn_Photo")->isEnabled());
    // The torque is (S - zero) * reading * lever / coefficient / bridge voltage. With S = 10.125 a
    // reading of 1.5 gives 10 * 1.5 * 2 / 0.5 / 4 = 15, and -250 gives -2500. S is asked for anew
    // on each call, because the sensor goes on measuring during the wait.
    const auto expected = [&](double reading) {
        const double S = calibration->sensorTorque();
        return FormatFixed((S - 0.125) * reading * 2.0 / 0.5 / 4.0, 10, 1);
    };
    // "0000000" is the text of a display before its first value. The torque moves with the sensor,
    // so the wait looks for a moment when both displays agree with the same S instead of comparing
    // once.
    ASSERT_TRUE(waitFor([&] {
        return text("LTekZnDatchika") != QStringLiteral("0000000") && calibration->sensorTorque() != 0 &&
               text("LTekZnVL") == expected(1.5) && text("LTekZnVR") == expected(-250);
    })) << text("LTekZnDatchika").toStdString()
        << " " << text("LTekZnVL").toStdString() << " " << text("LTekZnVR").toStdString();

    // The test runs no event loop between this click and the comparisons, so the live display
    // cannot move on before it is compared with its copy.
    control<QPushButton>("Btn_Photo")->click();
    EXPECT_EQ(text("LFotoZnDatchika"), text("LTekZnDatchika"));
    // The sum is made from the copied texts, parsed back with the decimal comma, so it has to
    // match the rounded numbers on screen and not the full torques behind them.
    const double sum =
        AppLocale::parseReal(text("LFotoZnVL")).value() + AppLocale::parseReal(text("LFotoZnVR")).value();
    EXPECT_EQ(text("LVichZnMomenta"), AppLocale::formatReal(sum, 15));
}

TEST_F(CalibrationWindowTest, AStartRefusedForZeroOrNoNumberGivesTheButtonBackAndStartsNoReader) {
    startMeasuring();
    TFCalibration* calibration = openCalibration();
    ASSERT_NE(calibration, nullptr);
    // The first two cases are proper numbers with a zero in one field and then in the other; both
    // fields are divisors in the torque formula. The third cannot be parsed and gets a message
    // that quotes the text.
    const struct {
        const char* koeficient;
        const char* napr;
        const char* message;
    } cases[] = {
        {"0", "10", "Коэфициент преобразования и напряжение питания моста датчика не должны бать равны нулю"},
        {"1,5", "0,0",
         "Коэфициент преобразования и напряжение питания моста датчика не должны бать равны нулю"},
        {"abc", "10", "\"abc\" - недопустимое число"},
    };
    for (const auto& c : cases) {
        // Opening without a table has already left a message, and each refused start adds one, so
        // the list is emptied to count this round's alone.
        messages.messages.clear();
        control<QLineEdit>("EKoeficient")->setText(QString::fromUtf8(c.koeficient));
        control<QLineEdit>("ENaprMosta")->setText(QString::fromUtf8(c.napr));
        control<QPushButton>("BNachatKalibrovku")->click();
        ASSERT_EQ(messages.messages.size(), 1u) << c.koeficient;
        EXPECT_EQ(messages.messages[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(messages.messages[0].caption, QStringLiteral("Калибровка датчика"));
        EXPECT_TRUE(messages.messages[0].topmost);
        // A refused start has to undo everything: the start button can be pressed again, the stop
        // button stays off, no reader exists and the process-wide flag is clear. The next round
        // depends on this, as it clicks the same button.
        EXPECT_TRUE(control<QPushButton>("BNachatKalibrovku")->isEnabled()) << c.koeficient;
        EXPECT_FALSE(control<QPushButton>("BOstanovitKalibrovku")->isEnabled());
        EXPECT_EQ(calibration->reader(0), nullptr);
        EXPECT_FALSE(CalibrationRunning());
    }
}

TEST_F(CalibrationWindowTest, BothReadersOnOnePortTheSecondKeepsTryingAndItsDisplayStaysUnchanged) {
    startMeasuring();
    startVoltmeter(kLeftPort, "1");
    // Both settings name the left port, so the two readers compete for one device.
    writeBench(kLeftPort, kLeftPort, QStringLiteral("0"), QStringLiteral("1"));
    writeTable(QStringLiteral("1"), QStringLiteral("1"));
    TFCalibration* calibration = openCalibration();
    ASSERT_NE(calibration, nullptr);
    control<QPushButton>("BNachatKalibrovku")->click();
    // Whichever reader opens the port first reads; the other keeps trying.
    const char* displays[] = {"LTekZnVL", "LTekZnVR"};
    // Index of the display that got a value, or -1 until there is one. The other display and its
    // reader are 1 - reading: if the left display (0) reads, the right one (1) is the one kept
    // out.
    int reading = -1;
    // Which reader wins is a matter of timing, so both orders are accepted. Three open attempts by
    // the other reader show that it retries and did not give up after its first failure.
    ASSERT_TRUE(waitFor([&] {
        for (int i = 0; i < 2; ++i)
            if (text(displays[i]) != QStringLiteral("0000000") &&
                calibration->reader(1 - i)->openAttempts() >= 3)
                reading = i;
        return reading >= 0;
    }));
    EXPECT_EQ(text(displays[1 - reading]), QStringLiteral("0000000"));
    EXPECT_TRUE(calibration->reader(1 - reading)->isRunning());
}

TEST_F(CalibrationWindowTest, ClosingWhileRunningStopsBothReadersAndWritesTheFourRegistryValues) {
    startMeasuring();
    startVoltmeter(kLeftPort, "1");
    // The right voltmeter's port has no device: its reader is in the open-retry loop.
    SenslinkSetPortDevice(kRightPort,
                          (home.dir() + QStringLiteral("/no-such-tty")).toLocal8Bit().constData());
    writeTable(QStringLiteral("1"), QStringLiteral("1"));
    TFCalibration* calibration = openCalibration();
    ASSERT_NE(calibration, nullptr);
    // The settings are typed into the controls here and not stored with writeBench, so the
    // registry values checked at the end can only come from the window.
    control<QSpinBox>("SEComPortL")->setValue(kLeftPort);
    control<QSpinBox>("SEComPortR")->setValue(kRightPort);
    control<QLineEdit>("ENolDatchika")->setText(QStringLiteral("0,25"));
    control<QLineEdit>("EDlinaRychaga")->setText(QStringLiteral("1,5"));
    control<QPushButton>("BNachatKalibrovku")->click();
    // A QPointer turns null when its object is deleted, so the readers can still be checked once
    // the window has let go of them.
    const QPointer<const TReadVoltmetrData> left = calibration->reader(0);
    const QPointer<const TReadVoltmetrData> right = calibration->reader(1);
    ASSERT_TRUE(left && right);
    // Once the left display has a value, closing meets both states at the same time: one reader
    // with its port open and one still trying to open.
    ASSERT_TRUE(waitFor([&] { return text("LTekZnVL") != QStringLiteral("0000000"); }));

    const QPointer<TFCalibration> open = calibration;
    control<QPushButton>("Btn_Close")->click();
    EXPECT_FALSE(CalibrationRunning());
    EXPECT_TRUE(left.isNull()); // ended within the wait and deleted
    EXPECT_TRUE(right.isNull());
    // The readers are checked straight after the click, but the window may be deleted later from
    // the event loop, so its own end needs a wait.
    ASSERT_TRUE(waitFor([&] { return open.isNull(); }));
    EXPECT_EQ(window->FCalibration, nullptr);

    const CRegistryKey key = CRegistryKey::openReadOnly();
    EXPECT_EQ(key.readInt(QStringLiteral("ComPortL")), kLeftPort);
    EXPECT_EQ(key.readInt(QStringLiteral("ComPortR")), kRightPort);
    EXPECT_EQ(key.readString(QStringLiteral("NolDatchika")), QStringLiteral("0,25"));
    EXPECT_EQ(key.readString(QStringLiteral("DlinaRychaga")), QStringLiteral("1,5"));
}

TEST_F(CalibrationWindowTest, WithNoTableOrNoBenchValuesTheWindowSaysSoAndShowsTheDefaults) {
    startMeasuring(); // the key exists now (the start stores DefaultSensor), the bench values do not
    ASSERT_NE(openCalibration(), nullptr);
    // The missing table is the one thing reported; missing bench values give the defaults below
    // without a message.
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text,
              QStringLiteral("Не найдена база данных калибровки\r\nCalibrationDataBase.dbf"));
    EXPECT_EQ(control<QSpinBox>("SEComPortL")->value(), 1);
    EXPECT_EQ(control<QSpinBox>("SEComPortR")->value(), 2);
    EXPECT_EQ(control<QLineEdit>("ENolDatchika")->text(), QStringLiteral("0,0"));
    EXPECT_EQ(control<QLineEdit>("EDlinaRychaga")->text(), QStringLiteral("1,0"));
}

TEST_F(CalibrationWindowTest, SavingThenTakingFindsTheValuesAndATableLackingTheSensorKeepsTheEdits) {
    startMeasuring();
    // The table exists but holds only another sensor's record, which has a message of its own,
    // different from the one for a missing table.
    ASSERT_TRUE(calibration::SaveCalibration(calibration::TablePath(), QStringLiteral("Другой-1 1"),
                                             {QStringLiteral("9"), QStringLiteral("9")}));
    ASSERT_NE(openCalibration(), nullptr);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(
        messages.messages[0].text,
        QStringLiteral("Не найдено описание датчика в базе данных калибровки\r\nCalibrationDataBase.dbf"));

    control<QLineEdit>("EKoeficient")->setText(QStringLiteral("2,5"));
    control<QLineEdit>("ENaprMosta")->setText(QStringLiteral("10"));
    messages.messages.clear();
    // The table still lacks this sensor, so the take fails again, and the typed 2,5 and 10 must
    // not be emptied or replaced by the other sensor's 9.
    control<QPushButton>("BVziatIzBazy")->click();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(control<QLineEdit>("EKoeficient")->text(), QStringLiteral("2,5"));

    control<QPushButton>("BSohranitParametry")->click();
    // The edits are emptied after the save, so the values found below can only have come back from
    // the table.
    control<QLineEdit>("EKoeficient")->setText(QString());
    control<QLineEdit>("ENaprMosta")->setText(QString());
    messages.messages.clear();
    control<QPushButton>("BVziatIzBazy")->click();
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(control<QLineEdit>("EKoeficient")->text(), QStringLiteral("2,5"));
    EXPECT_EQ(control<QLineEdit>("ENaprMosta")->text(), QStringLiteral("10"));
}

TEST_F(CalibrationWindowTest, ADamagedTableGivesItsMessageAndIsNotOverwritten) {
    startMeasuring();
    const QByteArray junk("not a dBASE table\r\n");
    home.write(QLatin1String(calibration::kTableName), junk);
    ASSERT_NE(openCalibration(), nullptr);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("Не удалось взять параметры датчика из базы данных "
                                                        "калибровки\r\nCalibrationDataBase.dbf"));
    messages.messages.clear();
    control<QLineEdit>("EKoeficient")->setText(QStringLiteral("1"));
    control<QPushButton>("BSohranitParametry")->click();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(
        messages.messages[0].text.startsWith(QStringLiteral("Не удалось сохранить параметры датчика")));
    // The save refuses a file it cannot read as a table instead of replacing it, so its content
    // stays the same byte for byte.
    EXPECT_EQ(home.read(QLatin1String(calibration::kTableName)), junk);
}

TEST_F(CalibrationWindowTest, AVoltmeterThatGoesAwayLeavesItsDisplayMarkedStale) {
    startMeasuring();
    // The left voltmeter goes away by itself after 1.5 s. The right port has no simulator, so only
    // the left display is looked at.
    startVoltmeter(kLeftPort, "1", {"--away-at", "1.5"});
    writeBench(kLeftPort, kRightPort, QStringLiteral("0"), QStringLiteral("1"));
    writeTable(QStringLiteral("1"), QStringLiteral("1"));
    TFCalibration* calibration = openCalibration();
    ASSERT_NE(calibration, nullptr);
    control<QPushButton>("BNachatKalibrovku")->click();
    ASSERT_TRUE(waitFor([&] { return text("LTekZnVL") != QStringLiteral("0000000"); }));
    // The display has a value and no mark at this point, so the mark awaited next comes from the
    // loss and not from the start.
    EXPECT_FALSE(control<QLabel>("LTekZnVL")->property("stale").toBool());
    ASSERT_TRUE(waitFor([&] { return control<QLabel>("LTekZnVL")->property("stale").toBool(); }));
    EXPECT_FALSE(control<QLabel>("LTekZnVL")->toolTip().isEmpty());
    EXPECT_TRUE(calibration->reader(0)->isRunning()); // back to opening, not ended
}

TEST_F(CalibrationWindowTest, TheItemIsOnlyForAdministratorsWhileMeasuring) {
    startSimulator();
    openWindow();
    EXPECT_EQ(openCalibration(), nullptr); // not measuring: disabled
    Control<QAction>(*window, "menu_Start")->trigger();
    ASSERT_TRUE(window->session().measuring());
    // The operator is tried before the administrator: a window opened first would leave
    // FCalibration set, and the refusal could no longer be seen.
    EXPECT_EQ(openCalibration(Operator), nullptr);
    EXPECT_NE(openCalibration(Administrator), nullptr);
}

TEST_F(CalibrationWindowTest, LostPortsTurnTheItemOffAndWithoutARecordTheTableActionsRefuse) {
    startMeasuring();
    ASSERT_TRUE(Control<QAction>(*window, "MICalibration")->isEnabled());
    // The lost ports come before the measurement thread has set Measuring.
    window->session().setMeasuringState(false);
    // The message is posted, not handled at once, so the sensor goes away only while the wait
    // below runs the event loop.
    TfrmMain::PostLibraryMessage(window.get(), UM_PORTLOST, window->session().slotHandle(0), 0);
    ASSERT_TRUE(waitFor([&] { return window->CurrentSensor() == nullptr; }));
    EXPECT_FALSE(Control<QAction>(*window, "MICalibration")->isEnabled());

    messages.messages.clear();
    // The menu item is off by now, so the window is made directly, with a getter that returns null
    // for the sensor. It is not window->FCalibration, so control() cannot reach its children and
    // findChild is called on it instead.
    TFCalibration calibration(window->liveReadings(), [this] { return window->CurrentSensor(); });
    calibration.show();
    QCoreApplication::processEvents();
    // Other messages may follow the one about the sensor, so only the first is compared.
    ASSERT_GE(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("Нет сведений о датчике: датчик не подключён"));
    EXPECT_TRUE(calibration.findChild<QLineEdit*>(QStringLiteral("ETypDatchika"))->text().isEmpty());
    messages.messages.clear();
    calibration.findChild<QPushButton*>(QStringLiteral("BSohranitParametry"))->click();
    ASSERT_EQ(messages.messages.size(), 1u);
    // Without a sensor there is no key to save under, so the action has to stop before it creates
    // a table.
    EXPECT_FALSE(QFile::exists(calibration::TablePath()));
}

// Reads the dynamic property that marks a display. A label on which it was not set gives an
// invalid variant, which counts as false.
bool isStale(QLabel* display) {
    return display->property("stale").toBool();
}

// A voltmeter that reads nothing in this run (its port now leads nowhere) keeps the last run's value
// on screen, but greyed, and a snapshot with it is refused by the voltmeter's name: nothing copied.
TEST_F(CalibrationWindowTest, AValueOfAnEarlierRunIsStaleAndTheSnapshotIsRefusedNamingTheVoltmeter) {
    startMeasuring();
    startVoltmeter(kLeftPort, "1");
    startVoltmeter(kRightPort, "2");
    writeBench(kLeftPort, kRightPort, QStringLiteral("0"), QStringLiteral("1"));
    writeTable(QStringLiteral("1"), QStringLiteral("1"));
    TFCalibration* calibration = openCalibration();
    ASSERT_NE(calibration, nullptr);
    control<QPushButton>("BNachatKalibrovku")->click();
    // The right display must also hold a value, not just be free of the mark, because its text is
    // kept for the comparison with the second run.
    ASSERT_TRUE(waitFor([&] {
        return !isStale(control<QLabel>("LTekZnVL")) && !isStale(control<QLabel>("LTekZnVR")) &&
               text("LTekZnVR") != QStringLiteral("0000000");
    }));
    control<QPushButton>("BOstanovitKalibrovku")->click();
    // Read after the stop, when the run that made the value is over.
    const QString earlier = text("LTekZnVR");

    // The right simulator goes on running; only the port's mapping changes, so the reader of the
    // second run finds nothing to open.
    SenslinkSetPortDevice(kRightPort, qPrintable(home.file(QStringLiteral("nothing-here"))));
    control<QPushButton>("BNachatKalibrovku")->click();
    // The left display is fresh in the second run, which leaves the right voltmeter as the reason
    // for the refusal.
    ASSERT_TRUE(waitFor([&] { return !isStale(control<QLabel>("LTekZnVL")); }));
    EXPECT_EQ(text("LTekZnVR"), earlier);
    EXPECT_TRUE(isStale(control<QLabel>("LTekZnVR")));
    messages.messages.clear();
    control<QPushButton>("Btn_Photo")->click();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].text.startsWith(QStringLiteral("Вольтметр правый:")))
        << messages.messages[0].text.toStdString();
    // The first run took no snapshot, so these fields still show their starting text. The left
    // value is not copied either, fresh as it is: a snapshot is taken whole or not at all.
    EXPECT_EQ(text("LFotoZnVR"), QStringLiteral("0000000"));
    EXPECT_EQ(text("LFotoZnVL"), QStringLiteral("0000000"));
    EXPECT_EQ(text("LVichZnMomenta"), QStringLiteral("0000000"));
}

TEST_F(CalibrationWindowTest, AfterAnUnplugTheSnapshotIsRefusedAndAFreshOneIsTaken) {
    startMeasuring();
    startVoltmeter(kLeftPort, "1");
    // Away after 3 s of lines: time enough for both to be fresh at once on a busy machine.
    startVoltmeter(kRightPort, "2", {"--away-at", "3"});
    writeBench(kLeftPort, kRightPort, QStringLiteral("0"), QStringLiteral("1"));
    writeTable(QStringLiteral("1"), QStringLiteral("1"));
    TFCalibration* calibration = openCalibration();
    ASSERT_NE(calibration, nullptr);
    control<QPushButton>("BNachatKalibrovku")->click();
    ASSERT_TRUE(waitFor(
        [&] { return !isStale(control<QLabel>("LTekZnVL")) && !isStale(control<QLabel>("LTekZnVR")); }));
    // While both read, a snapshot is taken.
    messages.messages.clear();
    control<QPushButton>("Btn_Photo")->click();
    ASSERT_TRUE(messages.messages.empty()) << messageTexts();
    EXPECT_NE(text("LFotoZnVR"), QStringLiteral("0000000"));
    // Kept to show that the refused snapshot further down leaves the earlier result in place.
    const QString taken = text("LVichZnMomenta");
    // Nothing is stopped by the test: the right voltmeter goes away when its 3 s are over, and the
    // second click has to come after the mark.
    ASSERT_TRUE(waitFor([&] { return isStale(control<QLabel>("LTekZnVR")); }));
    control<QPushButton>("Btn_Photo")->click();
    // The list was last emptied before the good snapshot, which added nothing, so this one message
    // is the refusal.
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].text.startsWith(QStringLiteral("Вольтметр правый:")));
    EXPECT_EQ(text("LVichZnMomenta"), taken);
}

// After the sensor is lost the voltmeter torques, made from its last value, stop and are marked.
TEST_F(CalibrationWindowTest, AfterALostSensorTheVoltmeterTorquesStopAndAreMarked) {
    startMeasuring();
    // The ramp keeps the left reading changing. With a steady value the later wait for a different
    // reading would never end well, though the reader was still at work.
    startVoltmeter(kLeftPort, "1", {"--waveform", "ramp", "--amplitude", "1", "--frequency", "2"});
    startVoltmeter(kRightPort, "2");
    writeBench(kLeftPort, kRightPort, QStringLiteral("0"), QStringLiteral("1"));
    writeTable(QStringLiteral("1"), QStringLiteral("1"));
    TFCalibration* calibration = openCalibration();
    ASSERT_NE(calibration, nullptr);
    control<QPushButton>("BNachatKalibrovku")->click();
    ASSERT_TRUE(
        waitFor([&] { return !isStale(control<QLabel>("LTekZnVL")) && calibration->sensorTorque() != 0; }));
    // Destroying the simulated sensor is the loss; both voltmeters go on sending.
    simulator.reset();
    ASSERT_TRUE(waitFor([&] { return !window->session().measuring(); }));
    // Both displays are marked although their voltmeters still answer, because a torque needs the
    // sensor's value as much as the voltmeter's.
    EXPECT_TRUE(isStale(control<QLabel>("LTekZnVL")));
    EXPECT_TRUE(isStale(control<QLabel>("LTekZnVR")));
    EXPECT_FALSE(control<QLabel>("LTekZnVL")->toolTip().isEmpty());
    const QString frozen = text("LTekZnVL");
    // The reader goes on reading; the display does not take it.
    const double seen = calibration->reader(0)->reading();
    // A changed reading proves that the reader still works. The pending events are handled after
    // it, so an update queued for the display has had its chance before the text is compared with
    // the frozen one.
    ASSERT_TRUE(waitFor([&] { return calibration->reader(0)->reading() != seen; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(text("LTekZnVL"), frozen);
    EXPECT_TRUE(isStale(control<QLabel>("LTekZnVL")));
    messages.messages.clear();
    control<QPushButton>("Btn_Photo")->click();
    // Both displays are stale, yet the refused snapshot gives a single message.
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(text("LFotoZnVL"), QStringLiteral("0000000"));
}

} // namespace
