// A bench with several sensors: "Число датчиков", the pair of the derived channels and the lost-link
// choice in "Настройки программы", and as many rows in the port setup as the bench has sensors.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <memory>

#include "core/language/language.h"
#include "core/settings/benchslots.h"
#include "core/settings/settings.h"
#include "gui/settings/programoptionswindow.h"
#include "gui/settings/selectfewportswindow.h"
#include "support/temphome.h"

namespace {

// Drives the program options and port setup dialogs through their widgets, found by object name,
// and compares what they show with what is stored in the settings. The fixture's home directory
// holds the Settings.INI that the tests write, let the dialogs change and read back. A test of a
// modal dialog goes through accept(), which runs the test's own steps inside the dialog and
// returns how it closed; a test of layout or captions shows the dialog without running it modally.
// Visibility is checked only while a dialog is shown.
class SeveralSensorsTest : public CTempHomeTest {
protected:
    // Looks a child up by both type and object name, so QWidget as T matches a control of whatever
    // widget class. A missing control is recorded as a failure with its name and comes back as
    // null; EXPECT is used because GoogleTest's ASSERT macros need a function returning void.
    template <class T>
    T* control(QWidget& window, const char* name) {
        T* found = window.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Shows the dialog, lets `act` set its controls as the user would, and presses OK.
    int accept(TfrmProgramOptions& dialog, const std::function<void()>& act) {
        // exec() blocks until the dialog closes, so the steps are queued first and run from its
        // event loop.
        QTimer::singleShot(0, [&] {
            act();
            control<QPushButton>(dialog, "btn_OK")->click();
        });
        // Queued after the OK click: if that click did not close the dialog, rejecting it makes
        // exec() return Rejected, and the test fails instead of hanging.
        QTimer::singleShot(0, [&] {
            if (dialog.isVisible())
                dialog.reject(); // the dialog stayed open
        });
        return dialog.exec();
    }

    // Gives the raw bytes of the file, so a test can tell a key that is absent from one stored
    // with its default value.
    QByteArray settings() const { return home.read(QStringLiteral("Settings.INI")); }
};

} // namespace

TEST_F(SeveralSensorsTest, AOneSensorBenchShowsOnlyTheCountAndOkWritesNoBenchKey) {
    TfrmProgramOptions dialog({});
    // A child of a hidden window reports isVisible() as false, so without show() the two checks on
    // the group boxes would pass whatever the sensor count.
    dialog.show();
    EXPECT_EQ(control<QLabel>(dialog, "title_SensorCount")->text(), QStringLiteral("Число датчиков"));
    EXPECT_EQ(control<QSpinBox>(dialog, "EditSensorCount")->value(), 1);
    EXPECT_EQ(control<QSpinBox>(dialog, "EditSensorCount")->minimum(), 1);
    EXPECT_EQ(control<QSpinBox>(dialog, "EditSensorCount")->maximum(), 4);
    EXPECT_FALSE(control<QGroupBox>(dialog, "GroupBox_DerivedPair")->isVisible());
    EXPECT_FALSE(control<QGroupBox>(dialog, "GroupBox_LinkLoss")->isVisible());
    dialog.hide();
    ASSERT_EQ(accept(dialog, [] {}), QDialog::Accepted);
    // OK was pressed with nothing changed, so the file of a one-sensor bench must stay free of the
    // keys that serve several sensors.
    for (const char* key : {"SENSOR_COUNT", "INPUT_SLOT", "OUTPUT_SLOT", "STOP_ALL_ON_LOSS"})
        EXPECT_FALSE(settings().contains(key)) << key;
}

TEST_F(SeveralSensorsTest, TwoSensorsShowThePairAndTheLostLinkChoiceAndOkStoresThem) {
    TfrmProgramOptions dialog({});
    QSignalSpy changed(&dialog, &TfrmProgramOptions::benchSlotsChanged);
    ASSERT_EQ(
        accept(dialog,
               [&] {
                   control<QSpinBox>(dialog, "EditSensorCount")->setValue(3);
                   EXPECT_TRUE(control<QGroupBox>(dialog, "GroupBox_DerivedPair")->isVisible());
                   EXPECT_TRUE(control<QGroupBox>(dialog, "GroupBox_LinkLoss")->isVisible());
                   EXPECT_EQ(control<QLabel>(dialog, "title_InputSlot")->text(), QStringLiteral("вход"));
                   EXPECT_EQ(control<QLabel>(dialog, "title_OutputSlot")->text(), QStringLiteral("выход"));
                   auto* input = control<QComboBox>(dialog, "CB_InputSlot");
                   // A failed ASSERT leaves only this lambda; accept() still clicks OK afterwards,
                   // and the test goes on with the checks below.
                   ASSERT_EQ(input->count(), 3);
                   EXPECT_EQ(input->itemText(2), QStringLiteral("3. Sensor 3"));
                   EXPECT_TRUE(control<QRadioButton>(dialog, "RB_StopAll")->isChecked());
                   // setCurrentIndex() alone does not emit activated(), which Qt keeps for a
                   // choice made by the user, so the test emits it to imitate the click.
                   input->setCurrentIndex(2);
                   emit input->activated(2);
                   control<QRadioButton>(dialog, "RB_GoOn")->setChecked(true);
               }),
        QDialog::Accepted);
    EXPECT_EQ(ReadSensorCount(), 3);
    // Slots count from 0 here: the input was moved to index 2, the third sensor, and the output
    // stays at index 1. The two differ, so no swap takes place.
    EXPECT_EQ(ReadDerivedPair(), (SSlotPair{2, 1}));
    EXPECT_FALSE(ReadStopAllOnLoss());
    // One OK gives one signal, although the count, the pair and the lost-link choice were all
    // changed.
    EXPECT_EQ(changed.count(), 1);

    // Shown again, the dialog says what the file holds.
    dialog.show();
    EXPECT_EQ(control<QSpinBox>(dialog, "EditSensorCount")->value(), 3);
    EXPECT_EQ(control<QComboBox>(dialog, "CB_InputSlot")->currentIndex(), 2);
    EXPECT_EQ(control<QComboBox>(dialog, "CB_OutputSlot")->currentIndex(), 1);
    EXPECT_TRUE(control<QRadioButton>(dialog, "RB_GoOn")->isChecked());
    dialog.hide();
}

// Input and output may not share a slot. The pair starts as {0, 1}; choosing 0 for the output
// hands the input the slot the output has left, 1, so {1, 0} is shown at once and then stored.
TEST_F(SeveralSensorsTest, ChoosingTheOtherSidesSlotSwapsThePair) {
    WriteSensorCount(2);
    TfrmProgramOptions dialog({});
    ASSERT_EQ(accept(dialog,
                     [&] {
                         auto* output = control<QComboBox>(dialog, "CB_OutputSlot");
                         output->setCurrentIndex(0); // the input's slot
                         emit output->activated(0);
                         EXPECT_EQ(control<QComboBox>(dialog, "CB_InputSlot")->currentIndex(), 1);
                     }),
              QDialog::Accepted);
    EXPECT_EQ(ReadDerivedPair(), (SSlotPair{1, 0}));
}

TEST_F(SeveralSensorsTest, AStoredPairBeyondTheCountShowsSlotsOneAndTwo) {
    // With two sensors both stored slots, 4 and 3, are out of range, so the boxes fall back to
    // indexes 0 and 1.
    home.write(QStringLiteral("Settings.INI"),
               "[Setup]\r\nSENSOR_COUNT=2\r\nINPUT_SLOT=4\r\nOUTPUT_SLOT=3\r\n");
    TfrmProgramOptions dialog({});
    dialog.show();
    EXPECT_EQ(control<QComboBox>(dialog, "CB_InputSlot")->currentIndex(), 0);
    EXPECT_EQ(control<QComboBox>(dialog, "CB_OutputSlot")->currentIndex(), 1);
    dialog.hide();
}

TEST_F(SeveralSensorsTest, ThePortSetupShowsARowPerSensor) {
    TfrmSelectFewPorts dialog;
    dialog.FillFromSlots();
    dialog.show();
    // The one-row height is measured rather than written as a number, since it depends on the font
    // and style; the later heights are compared with it.
    const int oneRow = dialog.height();
    EXPECT_FALSE(control<QWidget>(dialog, "EditTitle1")->isVisible());
    dialog.hide();

    WriteSensorCount(3);
    // The same dialog object is refilled after each change of the count, so rows have to appear
    // and disappear on a living window.
    dialog.FillFromSlots();
    dialog.show();
    // Row suffixes count from 0: with three sensors, suffixes 1 and 2 are the second and third
    // rows, and suffix 3 stays hidden. The label numbers do not follow that pattern, so they are
    // listed by name.
    for (const char* shown : {"Label2", "EditTitle1", "EditPort1", "CB_Device1", "Label5", "EditTitle2",
                              "EditPort2", "CB_Device2"})
        EXPECT_TRUE(control<QWidget>(dialog, shown)->isVisible()) << shown;
    for (const char* hidden : {"Label7", "EditTitle3", "EditPort3", "CB_Device3"})
        EXPECT_FALSE(control<QWidget>(dialog, hidden)->isVisible()) << hidden;
    EXPECT_GT(dialog.height(), oneRow);
    dialog.hide();

    // Back to one sensor: the dialog is as it was.
    WriteSensorCount(1);
    dialog.FillFromSlots();
    dialog.show();
    EXPECT_FALSE(control<QWidget>(dialog, "EditTitle1")->isVisible());
    EXPECT_EQ(dialog.height(), oneRow);
    dialog.hide();
}

TEST_F(SeveralSensorsTest, TheEnglishTextsComeFromTheLanguageFile) {
    home.copyShipped(QStringLiteral("eng.lng"));
    // The language is applied before the dialog is built, and the captions are then read without
    // showing it.
    ApplyLanguage(0);
    TfrmProgramOptions dialog({});
    EXPECT_EQ(control<QLabel>(dialog, "title_SensorCount")->text(), QStringLiteral("Number of sensors"));
    EXPECT_EQ(control<QLabel>(dialog, "title_InputSlot")->text(), QStringLiteral("input"));
    EXPECT_EQ(control<QRadioButton>(dialog, "RB_GoOn")->text(),
              QStringLiteral("Go on measuring with the others"));
    // The active language is not held by the dialog, so it is reset here for the tests that expect
    // the Russian captions.
    ResetActiveLanguage();
}
