/*
 * Drives the port setup dialog through controls found by object name and checks what reaches the
 * slot tables in memory, Settings.INI and the sensor library. FillFromSlots carries the tables
 * into the controls, Btn_Ok carries the controls back, and the file is written when the dialog is
 * destroyed, so tests destroy the dialog before they look for its values on disk. As exec()
 * blocks, the clicks that end it are queued beforehand. Slot tables, environment variables and the
 * active language outlive a single test and have to be put back by whoever changed them.
 */
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <memory>

#include "core/language/language.h"
#include "core/settings/portdevices.h"
#include "core/settings/settings.h"
#include "gui/main/messagerecorder.h"
#include "gui/settings/selectfewportswindow.h"
#include "senslink/senslink.h"
#include "support/clirun.h"
#include "support/temphome.h"

namespace {

class PortSetupTest : public CTempHomeTest {
protected:
    void SetUp() override { dialog = std::make_unique<TfrmSelectFewPorts>(); }
    // The dialog goes first because its end writes the slots to the settings; emptying the table
    // earlier would change what it writes. Applying the emptied table afterwards keeps a device
    // chosen in one test from staying with the library in the next.
    void TearDown() override {
        dialog.reset();
        SlotDevices() = {};
        ApplySlotDevices();
    }

    // EXPECT_NE does not leave the function: a wrong name or type is reported by name, and the
    // null pointer still goes back to the caller.
    template <class T>
    T* control(const char* name) {
        T* found = dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    int press(const char* button) {
        // Queued before exec() because nothing after that call runs until the dialog closes; the
        // zero timer fires inside the dialog's own event loop. The button must be one that closes
        // the dialog, or exec() would not return.
        QTimer::singleShot(0, [this, button] { control<QPushButton>(button)->click(); });
        dialog->FillFromSlots();
        return dialog->exec();
    }

    // Each byte becomes one character, so only ASCII text can be looked for in the result; a
    // Cyrillic title would not compare equal.
    QString settings() const { return QString::fromLatin1(home.read(QStringLiteral("Settings.INI"))); }

    // Declared ahead of the dialog, so it is built before it and destroyed after it.
    MessageRecorder messages;
    std::unique_ptr<TfrmSelectFewPorts> dialog;
};

} // namespace

TEST_F(PortSetupTest, OnlyTheFirstRowIsShown) {
    // isVisible() is false for every control of a window that is not shown, so without this the
    // checks of hidden controls would prove nothing.
    dialog->show();
    for (const char* shown : {"Label1", "EditTitle0", "EditPort0", "CB_Device0"})
        EXPECT_TRUE(control<QWidget>(shown)->isVisible()) << shown;
    for (const char* hidden : {"Label2", "Label5", "Label7", "EditTitle1", "EditTitle3", "EditPort2",
                               "EditPort3", "Btn_Errors1", "Btn_Errors3", "CB_Device2"})
        EXPECT_FALSE(control<QWidget>(hidden)->isVisible()) << hidden;
    EXPECT_EQ(control<QSpinBox>("EditPort0")->maximum(), 30);
    // The hint names the range the field takes, and the buttons speak the interface's language.
    EXPECT_EQ(control<QSpinBox>("EditPort0")->toolTip(), QStringLiteral("Номер COM - порта [1...30]"));
    EXPECT_EQ(control<QPushButton>("Btn_Ok")->text(), QStringLiteral("&ОК"));
    EXPECT_EQ(control<QPushButton>("Btn_Cancel")->text(), QStringLiteral("&Отмена"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Настройка порта"));
}

TEST_F(PortSetupTest, Port30IsAcceptedAndStoredAtTheEnd) {
    QTimer::singleShot(0, [this] {
        control<QSpinBox>("EditPort0")->setValue(30);
        // Row 3 is not on show, yet its field still limits the value (31 becomes 30) and is stored
        // with the others.
        control<QSpinBox>("EditPort3")->setValue(31); // brought into range
        control<QPushButton>("Btn_Ok")->click();
    });
    dialog->FillFromSlots();
    ASSERT_EQ(dialog->exec(), QDialog::Accepted);
    EXPECT_EQ(SlotPorts()[0], 30);
    EXPECT_EQ(SlotPorts()[3], 30);
    dialog.reset();
    // Slots count from 0 in memory and from 1 in the file: slot 0 is PORT1 and slot 3 is PORT4.
    EXPECT_TRUE(settings().contains(QStringLiteral("PORT1=30\r\n")));
    EXPECT_TRUE(settings().contains(QStringLiteral("PORT4=30\r\n")));
}

TEST_F(PortSetupTest, ATitleTakesFifteenCharactersButALongerStoredOneIsKeptWhole) {
    auto* title = control<QLineEdit>("EditTitle0");
    title->clear();
    title->setFocus();
    // Seventeen letters are typed; the last two, p and q, are refused.
    QTest::keyClicks(title, QStringLiteral("abcdefghijklmnopq"));
    EXPECT_EQ(title->text(), QStringLiteral("abcdefghijklmno"));

    // 23 characters, well over the fifteen that can be typed. Loading it into the field and
    // pressing OK must not cut it.
    const QString stored = QStringLiteral("Стенд номер семь, левый");
    SlotTitles()[0] = stored;
    ASSERT_EQ(press("Btn_Ok"), QDialog::Accepted);
    EXPECT_EQ(title->text(), stored);
    EXPECT_EQ(SlotTitles()[0], stored);

    // Edited, it can be shortened but not lengthened.
    title->setFocus();
    // Moves the cursor without selecting; with the text selected, Backspace would delete all of it
    // instead of one character.
    title->end(false);
    QTest::keyClick(title, Qt::Key_Backspace);
    QTest::keyClicks(title, QStringLiteral("xy"));
    // Backspace leaves 22 characters, still above fifteen, so neither x nor y gets in.
    EXPECT_EQ(title->text(), stored.chopped(1));
}

TEST_F(PortSetupTest, CancelTakesNothingAndTheEndStillWritesAllFourSlots) {
    QTimer::singleShot(0, [this] {
        control<QSpinBox>("EditPort0")->setValue(9);
        control<QLineEdit>("EditTitle0")->setText(QStringLiteral("Bench"));
        control<QPushButton>("Btn_Cancel")->click();
    });
    dialog->FillFromSlots();
    ASSERT_EQ(dialog->exec(), QDialog::Rejected);
    // Port 1 and "Sensor 1" are the values slot 0 had before the dialog opened; 9 and "Bench"
    // stayed in the controls.
    EXPECT_EQ(SlotPorts()[0], 1);
    EXPECT_EQ(SlotTitles()[0], QStringLiteral("Sensor 1"));
    dialog.reset();
    for (int n = 1; n <= 4; ++n) {
        // One arg() call replaces both %1 marks, so for n = 2 the line looked for is PORT2=2.
        EXPECT_TRUE(settings().contains(QStringLiteral("PORT%1=%1\r\n").arg(n))) << n;
        EXPECT_TRUE(settings().contains(QStringLiteral("TITLE%1=Sensor %1\r\n").arg(n))) << n;
    }
    EXPECT_FALSE(settings().contains(QStringLiteral("DEVICE"))); // no device chosen, no key
}

TEST_F(PortSetupTest, TheErrorColumnIsAHundredPixelsAndReportsItsSlot) {
    // The column is switched off first to get a known base width, so the 100 pixels are measured
    // as a difference and do not depend on font or style.
    dialog->ShowPortErrorButtons(false);
    const int narrow = dialog->width();
    dialog->ShowPortErrorButtons(true);
    EXPECT_EQ(dialog->width(), narrow + 100);
    dialog->show();
    EXPECT_TRUE(control<QPushButton>("Btn_Errors0")->isVisible());

    QSignalSpy requested(dialog.get(), &TfrmSelectFewPorts::portErrorsRequested);
    control<QPushButton>("Btn_Errors0")->click();
    ASSERT_EQ(requested.count(), 1);
    // The signal carries the slot index counted from 0, the same number that ends the button's
    // name.
    EXPECT_EQ(requested.at(0).at(0).toInt(), 0);

    dialog->ShowPortErrorButtons(false);
    EXPECT_FALSE(control<QWidget>("Panel_Errors")->isVisible());
    EXPECT_EQ(dialog->width(), narrow);
}

TEST_F(PortSetupTest, AChosenDeviceIsStoredBesideTheSlotAndGoesToTheLibrary) {
    const QByteArray pty = "/dev/pts/momentrix-test";
    // The slots start with ports 1 to 4, so a variable for port 29 overrides none of them and only
    // adds its path to the device list. It must be set before FillFromSlots.
    qputenv("MOMENTRIX_PORT29", pty);
    QTimer::singleShot(0, [this, pty] {
        auto* devices = control<QComboBox>("CB_Device0");
        EXPECT_TRUE(devices->itemText(0).startsWith(QStringLiteral("По номеру порта: ")));
        const int at = devices->findData(QString::fromLatin1(pty));
        // Entry 0 means "by port number" and findData returns -1 when nothing matches, so only an
        // index above 0 is a real device.
        EXPECT_GT(at, 0);
        devices->setCurrentIndex(at);
        control<QPushButton>("Btn_Ok")->click();
    });
    dialog->FillFromSlots();
    ASSERT_EQ(dialog->exec(), QDialog::Accepted);
    qunsetenv("MOMENTRIX_PORT29");
    EXPECT_EQ(SlotDevices()[0], QString::fromLatin1(pty));
    char device[256] = {};
    // The library is asked by port number, not by slot: slot 0 uses port 1 here.
    SenslinkGetPortDevice(1, device, sizeof device);
    EXPECT_EQ(QByteArray(device), pty);

    dialog.reset();
    EXPECT_TRUE(settings().contains(QStringLiteral("DEVICE1=/dev/pts/momentrix-test\r\n")));
    // The table is emptied so that the path can only come back from the file.
    SlotDevices() = {};
    LoadSlotSetup();
    EXPECT_EQ(SlotDevices()[0], QString::fromLatin1(pty));
}

TEST_F(PortSetupTest, TheEnvironmentOverridesAStoredDevice) {
    SlotDevices()[0] = QStringLiteral("/dev/ttyUSB7");
    qputenv("MOMENTRIX_PORT1", "/tmp/bench-port");
    ApplySlotDevices();
    EXPECT_EQ(EffectivePortDevice(1, SlotDevices()[0]), QStringLiteral("/tmp/bench-port"));
    dialog->FillFromSlots();
    auto* devices = control<QComboBox>("CB_Device0");
    // While the variable decides, the box is locked and shows the variable's name with its path
    // instead of the stored device.
    EXPECT_FALSE(devices->isEnabled());
    EXPECT_EQ(devices->currentText(), QStringLiteral("MOMENTRIX_PORT1: /tmp/bench-port"));
    // OK is pressed with the override on display; the path shown must not be copied into the slot
    // table.
    QTimer::singleShot(0, [this] { control<QPushButton>("Btn_Ok")->click(); });
    dialog->exec();
    qunsetenv("MOMENTRIX_PORT1");
    EXPECT_EQ(SlotDevices()[0], QStringLiteral("/dev/ttyUSB7")); // kept for when the override goes
}

TEST_F(PortSetupTest, ADeviceTheCommandLineSetWhileTheWindowRanSurvivesItsEnd) {
    // The dialog has existed since SetUp, so this command changes the settings behind an open
    // window. Slot 2 on the command line is index 1 in the checks below.
    const SCliRun set =
        RunCli({QStringLiteral("ports"), QStringLiteral("set"), QStringLiteral("2"),
                QStringLiteral("/dev/ttyUSB7"), QStringLiteral("--port"), QStringLiteral("6")});
    ASSERT_EQ(set.exitCode, 0) << qPrintable(set.err);
    // The window changed slot 1's title meanwhile; its end writes that, and only that.
    SlotTitles()[0] = QStringLiteral("Стенд");
    dialog.reset();
    EXPECT_EQ(ReadSlotDevice(1), QStringLiteral("/dev/ttyUSB7"));
    EXPECT_EQ(ReadSlotPort(1), 6);
    EXPECT_EQ(ReadSlotTitle(0), QStringLiteral("Стенд"));
}

TEST_F(PortSetupTest, ALongMissingDeviceIsCutInTheMiddleAndNamedWholeInTheToolTip) {
    const QString device = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A9K0LMNO-if00-port0");
    SlotDevices()[0] = device;
    dialog->FillFromSlots();
    dialog->show();
    auto* box = control<QComboBox>("CB_Device0");
    // The entry's data is the bare path; the marker for a missing device belongs to the text alone
    // and so never gets into the stored value.
    ASSERT_EQ(box->currentData().toString(), device);
    // The marker of a missing device ends the entry; a cut in the middle keeps it in sight.
    EXPECT_EQ(box->currentText(), device + QStringLiteral(" (нет)"));
    EXPECT_EQ(box->view()->textElideMode(), Qt::ElideMiddle);
    EXPECT_TRUE(box->toolTip().startsWith(device + QStringLiteral(" (нет)"))) << box->toolTip().toStdString();
    EXPECT_TRUE(box->toolTip().contains(QStringLiteral("Последовательное устройство"))); // and the hint
    EXPECT_LT(box->width(), box->fontMetrics().horizontalAdvance(box->currentText()));   // it must be cut

    // Choosing another entry renews the tool tip.
    box->setCurrentIndex(0);
    EXPECT_TRUE(box->toolTip().startsWith(box->itemText(0))) << box->toolTip().toStdString();
}

TEST_F(PortSetupTest, TheTitleColumnHasAHeadingOfItsOwnInEveryLanguage) {
    home.copyShipped(QStringLiteral("eng.lng"));
    home.write(QStringLiteral("Settings.INI"), "[Common]\r\nlang_ID=0\r\n");
    // The dialog was built before this call, so the new texts have to reach a window that already
    // exists.
    ApplyLanguage(0);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Port setup"));
    EXPECT_EQ(control<QLabel>("title_PortTitle")->text(), QStringLiteral("Chart title"));
    EXPECT_EQ(control<QPushButton>("Btn_Ok")->text(), QStringLiteral("&OK"));
    EXPECT_EQ(control<QPushButton>("Btn_Cancel")->text(), QStringLiteral("&Cancel"));
    EXPECT_EQ(control<QSpinBox>("EditPort0")->toolTip(), QStringLiteral("COM port number [1...30]"));
    home.copyShipped(QStringLiteral("rus.lng"));
    ApplyLanguage(1);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Настройка порта"));
    EXPECT_EQ(control<QLabel>("title_PortTitle")->text(), QStringLiteral("Подпись на графике"));
    EXPECT_EQ(control<QPushButton>("Btn_Ok")->text(), QStringLiteral("&ОК"));
    // The active language belongs to the process and TearDown does not touch it; left set, it
    // would change the texts later tests expect.
    ResetActiveLanguage();
}
