// The zero-setting window against sensor slots of its own and readings published as the live view
// publishes them.
#include "gui/sensors/calibrzerowindow.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include "core/sensors/sensorfilename.h"
#include "sensorwindowsfixture.h"

namespace {

// The window stays null until open(), and the helpers that read or press its controls go straight
// through that pointer. Tests therefore plug their sensors, call open(), and only then send
// readings or press buttons.
class CalibrZeroWindowTest : public SensorWindowsTest {
protected:
    // Prepare() runs before show(), so the list is filled from the slots as they are at this
    // moment; a sensor plugged later is not seen until the window is prepared again.
    void open() {
        window = std::make_unique<TfrmCalibrZero>(sensorSlots());
        window->Prepare();
        window->show();
        QCoreApplication::processEvents();
    }

    template <class T>
    T* child(const char* name) const {
        // A missing child is only recorded as a failure and null is returned, so the names passed
        // here must match the object names in the window.
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString shown() const { return child<QLabel>("label_moment")->text(); }
    // Shows the same reading as shown() with different decimals: 5.0 from a 2000 sensor reads 5,0
    // there and 5,00 here.
    QString value() const { return child<QLabel>("ValueMoment")->text(); }
    QString unit() const { return child<QLabel>("title_Amount")->text(); }
    // QPushButton::click() does nothing on a disabled button, so a press counts only while the
    // window has the button enabled.
    void click(const char* button) const { child<QPushButton>(button)->click(); }
    bool enabled(const char* button) const { return child<QPushButton>(button)->isEnabled(); }

    // Stores a copy of the record and returns a reference to it. Plugging the same slot again
    // destroys the earlier copy, so a reference from the first call must not be used after that.
    SSensorInfo& plug(int slot, const SSensorInfo& record) {
        sensors[static_cast<std::size_t>(slot)] = std::make_unique<SSensorInfo>(record);
        return *sensors[static_cast<std::size_t>(slot)];
    }

    std::unique_ptr<TfrmCalibrZero> window;
};

TEST_F(CalibrZeroWindowTest, WithoutASensorTheListIsEmptyAndTheActionsStayDisabled) {
    open();
    EXPECT_EQ(child<QComboBox>("List_SensorID")->count(), 0);
    // -1 stands for no slot selected, since 0 is a valid slot.
    EXPECT_EQ(window->selectedSlot(), -1);
    EXPECT_TRUE(window->isOpen());
    for (const char* button : {"Btn_Def", "Btn_SetZero", "Btn_Save"})
        EXPECT_FALSE(enabled(button)) << button;
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(CalibrZeroWindowTest, ListsTheConnectedSensorsAndSelectsTheFirst) {
    // Slots 1 and 3 leave gaps, so that list position and slot number differ: position 0 is slot 1
    // and position 1 is slot 3.
    plug(1, sensor(2222, 100));
    plug(3, sensor(4444, 100));
    open();
    auto* list = child<QComboBox>("List_SensorID");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), QStringLiteral("2222"));
    EXPECT_EQ(list->itemText(1), QStringLiteral("4444"));
    EXPECT_EQ(window->selectedSlot(), 1);
    EXPECT_TRUE(enabled("Btn_Save"));
    list->setCurrentIndex(1);
    EXPECT_EQ(window->selectedSlot(), 3);
    EXPECT_EQ(window->recordCopy().SensorID, 4444);
}

TEST_F(CalibrZeroWindowTest, SetZeroThenSaveLowersTheZeroByTheShownTorque) {
    SSensorInfo& slot0 = plug(0, sensor(12345, 2000));
    writeSensorFile(slot0);
    open();
    emitReading(0, 5.0f, 2000);
    EXPECT_EQ(shown(), QStringLiteral("5,0")); // no decimals for 2000, one more here
    EXPECT_EQ(value(), QStringLiteral("5,00"));
    EXPECT_EQ(unit(), QStringLiteral("Нм")); // the sensor's own unit

    click("Btn_SetZero");
    EXPECT_DOUBLE_EQ(window->correction(), 5.0);
    // The same raw 5.0 is sent again and shown less the correction: 5.0 - 5.0 = 0.0.
    emitReading(0, 5.0f, 2000);
    EXPECT_EQ(shown(), QStringLiteral("0,0"));
    // A second press keeps the zero instead of undoing it.
    click("Btn_SetZero");
    emitReading(0, 5.0f, 2000);
    EXPECT_EQ(shown(), QStringLiteral("0,0"));

    click("Btn_Save");
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(replacements, 1);
    // The correction is subtracted from the stored zero, 0 - 5 = -5, both in the live slot and in
    // the file.
    EXPECT_FLOAT_EQ(slot0.ZeroOffset, -5.0f);
    EXPECT_FLOAT_EQ(readFile(SensorFileName(slot0) + QStringLiteral(".p")).ZeroOffset, -5.0f);
    // Prepared again: correction 0, nothing shown until the next reading.
    EXPECT_DOUBLE_EQ(window->correction(), 0.0);
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_TRUE(window->isOpen());
}

TEST_F(CalibrZeroWindowTest, SetZeroBeforeAnyReadingDoesNothing) {
    plug(0, sensor(12345, 2000));
    open();
    click("Btn_SetZero");
    EXPECT_DOUBLE_EQ(window->correction(), 0.0);
    // A value shown before this opening does not count either.
    emitReading(0, 3.0f, 2000);
    // Preparing again forgets the 3.0 received while the window was already open, so the next
    // press has no value to take.
    window->Prepare();
    click("Btn_SetZero");
    EXPECT_DOUBLE_EQ(window->correction(), 0.0);
}

TEST_F(CalibrZeroWindowTest, DefaultReturnsToTheDeliveredZero) {
    SSensorInfo r = sensor(12345, 2000);
    r.ZeroOffset = 3.0f;
    r.FactoryZero = 1.0f;
    SSensorInfo& slot0 = plug(0, r);
    open();
    emitReading(0, 10.0f, 2000);
    EXPECT_EQ(shown(), QStringLiteral("10,0"));
    // The correction becomes the stored zero less the delivered one, 3 - 1 = 2. A raw 10.0 then
    // shows as 8,0, and saving gives 3 - 2 = 1, the delivered zero.
    click("Btn_Def");
    emitReading(0, 10.0f, 2000);
    EXPECT_EQ(shown(), QStringLiteral("8,0"));
    click("Btn_Save");
    EXPECT_FLOAT_EQ(slot0.ZeroOffset, 1.0f);
    EXPECT_FLOAT_EQ(readFile(SensorFileName(slot0) + QStringLiteral(".p")).ZeroOffset, 1.0f);
}

TEST_F(CalibrZeroWindowTest, SavingWithoutReadingsWritesTheRecordUnchanged) {
    SSensorInfo r = sensor(12345, 2000);
    r.ZeroOffset = 0.25f;
    plug(0, r);
    open();
    click("Btn_Save");
    // With no reading the correction is 0, so 0.25 - 0 is written. The name can be built from r
    // because the slot holds a copy with the same data.
    EXPECT_FLOAT_EQ(readFile(SensorFileName(r) + QStringLiteral(".p")).ZeroOffset, 0.25f);
}

TEST_F(CalibrZeroWindowTest, ASmallSensorShowsMilliUnitsWithOneMoreDecimal) {
    plug(0, sensor(19950, 8));
    open();
    // Scaled by 1000 for display: 0.005 becomes 5,0 and, below, 0.0123 becomes 12,3.
    emitReading(0, 0.005f, 8);
    EXPECT_EQ(shown(), QStringLiteral("5,0")); // 8 -> 8000 mN·m: no decimals, one more here
    EXPECT_EQ(unit(), QStringLiteral("мНм"));  // the sensor's unit, not the newton word alone
    emitReading(0, 0.0123f, 8);
    EXPECT_EQ(shown(), QStringLiteral("12,3"));
}

TEST_F(CalibrZeroWindowTest, FollowsOnlyTheSelectedSlotAndOnlyWhileOpen) {
    plug(0, sensor(1111, 500));
    plug(1, sensor(2222, 500));
    open();
    // Slot 0 is selected as the first in the list, so a reading for slot 1 must leave the label
    // empty.
    emitReading(1, 7.0f, 500);
    EXPECT_TRUE(shown().isEmpty());
    emitReading(0, 7.0f, 500);
    EXPECT_EQ(shown(), QStringLiteral("7,00"));
    window->close();
    EXPECT_FALSE(window->isOpen());
    emitReading(0, 9.0f, 500);
    // The last value stays as it was at closing; the 9.0 sent afterwards is not taken.
    EXPECT_EQ(shown(), QStringLiteral("7,00"));
}

TEST_F(CalibrZeroWindowTest, ASlotThatLostOrChangedItsSensorIsNotOverwritten) {
    plug(0, sensor(12345, 2000));
    open();
    emitReading(0, 5.0f, 2000);
    click("Btn_SetZero");

    // Another sensor was identified in the slot meanwhile.
    SSensorInfo& other = plug(0, sensor(54321, 2000));
    click("Btn_Save");
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(replacements, 0);
    EXPECT_FLOAT_EQ(other.ZeroOffset, 0.0f);
    EXPECT_TRUE(sensorFiles().isEmpty());
    // Prepared again with what the slots hold now.
    EXPECT_EQ(window->recordCopy().SensorID, 54321);
    EXPECT_DOUBLE_EQ(window->correction(), 0.0);
}

// The slot is emptied behind the window's back, so the button keeps its enabled state and the
// press gets through. The save itself must check the slot; afterwards the window is prepared again
// and the button goes grey.
TEST_F(CalibrZeroWindowTest, AReleasedSlotIsNotWrittenEvenWhenTheButtonIsStillEnabled) {
    plug(0, sensor(12345, 2000));
    open();
    sensors[0].reset();
    click("Btn_Save");
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(replacements, 0);
    EXPECT_TRUE(sensorFiles().isEmpty());
    EXPECT_FALSE(enabled("Btn_Save"));
}

TEST_F(CalibrZeroWindowTest, ASensorFileThatCannotBeWrittenIsReported) {
    const SSensorInfo& slot0 = plug(0, sensor(12345, 2000));
    // A directory that already has the file's name makes the write fail.
    ASSERT_TRUE(QDir(home.dir()).mkdir(SensorFileName(slot0) + QStringLiteral(".p")));
    open();
    click("Btn_Save");
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].icon, QMessageBox::Critical);
}

// The running measurement takes only a zero that was written: the next start finds the same one.
TEST_F(CalibrZeroWindowTest, AZeroThatCannotBeWrittenIsNotAppliedAndSaysSo) {
    SSensorInfo& slot0 = plug(0, sensor(12345, 2000));
    // A zero other than 0 tells the outcomes apart: applying the correction would give 1 - 5 = -4,
    // while a refused save leaves 1. It is set before open() so that the window's copy has it too.
    slot0.ZeroOffset = 1.0f;
    ASSERT_TRUE(QDir(home.dir()).mkdir(SensorFileName(slot0) + QStringLiteral(".p")));
    open();
    emitReading(0, 5.0f, 2000);
    click("Btn_SetZero");
    click("Btn_Save");
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].text.contains(QStringLiteral("Ноль датчика не изменён")))
        << messages.messages[0].text.toStdString();
    EXPECT_EQ(replacements, 0);
    EXPECT_FLOAT_EQ(slot0.ZeroOffset, 1.0f);
}

TEST_F(CalibrZeroWindowTest, AValueOfALostLinkGoesAndIsNotTakenAsTheZero) {
    plug(0, sensor(12345, 500));
    open();
    emit live.measuringChanged(true);
    emitReading(0, 7.0f, 500);
    ASSERT_EQ(shown(), QStringLiteral("7,00"));
    EXPECT_EQ(unit(), QStringLiteral("Нм"));
    // Losing the link empties both labels and also drops the remembered reading. If only the
    // labels were cleared, the press below would still take 7.0 as the correction.
    emit live.measuringChanged(false);
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_TRUE(value().isEmpty());
    click("Btn_SetZero");
    EXPECT_DOUBLE_EQ(window->correction(), 0.0);
}

} // namespace
