// The sensor parameters dialog over real sensor files in a temporary program folder.
#include "gui/sensors/sensorparamswindow.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "core/sensors/sensorfilename.h"
#include "sensorwindowsfixture.h"

namespace {

// Drives the dialog through its widgets, found by object name, so renaming a widget in the dialog
// breaks these tests. A test puts its files and slot records in place first and then calls open(),
// because the dialog lists the folder and loads the first entry as it opens.
class SensorParamsWindowTest : public SensorWindowsTest {
protected:
    void open() {
        window = std::make_unique<TfrmSensorParams>(sensorSlots());
        window->show();
        // Handles the events that showing the window posted, so the checks that follow see a
        // settled dialog.
        QCoreApplication::processEvents();
    }

    template <class T>
    T* child(const char* name) const {
        // EXPECT rather than ASSERT, because a fatal assertion can only return from a void
        // function. A wrong name is therefore logged here and null goes back to the caller.
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QLineEdit* edit(const char* name) const { return child<QLineEdit>(name); }
    QComboBox* combo(const char* name) const { return child<QComboBox>(name); }
    QRadioButton* radio(const char* name) const { return child<QRadioButton>(name); }
    QListWidget* list() const { return child<QListWidget>("ListSensorID"); }
    void click(const char* button) const { child<QPushButton>(button)->click(); }

    int entryOf(const QString& fileName) const {
        // An entry's text is the file name without its last two characters, ".p": "Q63-100 1001.p"
        // is listed as "Q63-100 1001". The match is exact, so part of a name finds nothing and
        // gives -1.
        const auto items = list()->findItems(fileName.chopped(2), Qt::MatchExactly);
        return items.isEmpty() ? -1 : list()->row(items.first());
    }
    void selectFile(const QString& fileName) const {
        const int row = entryOf(fileName);
        // A fatal assertion leaves this helper but not the test that called it, so a test goes on
        // after a failed lookup with the old row still current.
        ASSERT_GE(row, 0) << fileName.toStdString();
        list()->setCurrentRow(row);
    }

    // As a person does it: a press and release on the entry's rectangle, away from its tick box.
    void clickFile(const QString& fileName) const {
        const int row = entryOf(fileName);
        ASSERT_GE(row, 0) << fileName.toStdString();
        const QRect rect = list()->visualItemRect(list()->item(row));
        // visualItemRect() answers in viewport coordinates, so the click has to go to the viewport
        // and not to the list widget. Four pixels in from the right edge is still inside the
        // entry, while the tick box sits at the other end.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          QPoint(rect.right() - 4, rect.center().y()));
    }

    static QString fileOf(const SSensorInfo& r) { return SensorFileName(r) + QStringLiteral(".p"); }

    // Belongs to the derived fixture, so it is destroyed before the slots, words and live readings
    // of the base, which the dialog reaches through the pointers from sensorSlots().
    std::unique_ptr<TfrmSensorParams> window;
};

// One rated value and the pair of controls that must express it: the item's number times the
// multiplier gives the value, as 2,5 x 1000 = 2500.
struct RangeCase {
    float rated;
    const char* multiplier;
    const char* item; // "" when no item is selected
};

// GoogleTest finds this by argument-dependent lookup and prints the rated value for a failing
// case; without it the struct would appear as raw bytes.
void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << c.rated;
}

class SensorParamsRangeTest : public SensorParamsWindowTest,
                              public ::testing::WithParamInterface<RangeCase> {};

TEST_P(SensorParamsRangeTest, ARatedValueShowsAsMultiplierAndRangeItem) {
    const RangeCase c = GetParam();
    writeSensorFile(sensor(1234, c.rated));
    open();
    EXPECT_TRUE(radio(c.multiplier)->isChecked());
    EXPECT_EQ(combo("ComboBoxDiapaz")->currentText(), QString::fromUtf8(c.item));
    if (!*c.item) {
        // An empty text alone could also come from a selected item with no text, so the index has
        // to confirm that nothing is selected.
        EXPECT_EQ(combo("ComboBoxDiapaz")->currentIndex(), -1);
    }
}

// 50 shows as 5 x 10 and 100 as 1 x 100. 30000 would need an item 30 under x1000, which the list
// lacks: the largest multiplier stays checked and the item is left unselected.
INSTANTIATE_TEST_SUITE_P(Ranges, SensorParamsRangeTest,
                         ::testing::Values(RangeCase{2500, "RB_Diapaz_x1000", "2,5"},
                                           RangeCase{50, "RB_Diapaz_x10", "5"},
                                           RangeCase{100, "RB_Diapaz_x100", "1"},
                                           RangeCase{30000, "RB_Diapaz_x1000", ""}));

TEST_F(SensorParamsWindowTest, ShowsEveryFieldOfTheFirstFileWithEditingOff) {
    SSensorInfo r = sensor(1234, 500, QStringLiteral("РВ31"));
    // These three are set here; the speed limit of 6000, the title, the quantity and the unit
    // checked below come from sensor().
    r.ToothCount = 20;
    r.SpeedMeasureTime = 16;
    r.AdcFullScale = 4000;
    writeSensorFile(r);
    open();
    ASSERT_EQ(list()->count(), 1);
    // The listed name is built from type, rated value and ID, so a change to any of these three on
    // saving gives the sensor a different file.
    EXPECT_EQ(list()->item(0)->text(), QStringLiteral("РВ31-500 1234"));
    EXPECT_EQ(list()->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(edit("EditSensorID")->text(), QStringLiteral("1234"));
    EXPECT_EQ(edit("EditSensorType")->text(), QStringLiteral("РВ31"));
    EXPECT_EQ(edit("EditMaxADC")->text(), QStringLiteral("4000"));
    EXPECT_EQ(edit("EditMaxFreq")->text(), QStringLiteral("6000"));
    EXPECT_EQ(edit("EditToothCount")->text(), QStringLiteral("20"));
    EXPECT_EQ(combo("ComboBoxTime")->currentText(), QStringLiteral("16"));
    EXPECT_EQ(edit("ETitle")->text(), QStringLiteral("Датчик крутящего момента"));
    EXPECT_EQ(edit("EIzmParam")->text(), QStringLiteral("Крутящий момент"));
    EXPECT_EQ(combo("CBRazmernost")->currentText(), QStringLiteral("Нм"));
    EXPECT_TRUE(radio("RBVrasch")->isChecked());
    EXPECT_EQ(edit("EditSensorType")->maxLength(), 11);

    // After loading, the fields are locked and only Edit is on offer; clicking it swaps the two
    // states, and a save that succeeds swaps them back.
    EXPECT_FALSE(edit("EditSensorID")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("btn_Save")->isEnabled());
    EXPECT_TRUE(child<QPushButton>("btn_Edit")->isEnabled());
    click("btn_Edit");
    EXPECT_TRUE(edit("EditSensorID")->isEnabled());
    EXPECT_TRUE(child<QGroupBox>("GBParVrasch")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("btn_Edit")->isEnabled());
    // The rotation buttons switch the rotation fields while editing; the unit list stays.
    radio("RBNepod")->click();
    EXPECT_FALSE(edit("EditMaxFreq")->isEnabled());
    EXPECT_EQ(combo("CBRazmernost")->itemText(1), QStringLiteral("Нм"));
    radio("RBVrasch")->click();
    EXPECT_TRUE(edit("EditToothCount")->isEnabled());
}

TEST_F(SensorParamsWindowTest, ANonRotatingSensorOffersTheForceUnits) {
    SSensorInfo r = sensor(1695, 400, QStringLiteral("ЛФ"));
    r.NonRotating = 1;
    // UnitScale is the index into the unit list. The same 1 that means Нм for a rotating sensor
    // selects Н here, because the list itself depends on NonRotating.
    r.UnitScale = 1;
    writeSensorFile(r);
    open();
    EXPECT_TRUE(radio("RBNepod")->isChecked());
    ASSERT_EQ(combo("CBRazmernost")->count(), 3);
    EXPECT_EQ(combo("CBRazmernost")->itemText(0), QStringLiteral("мН"));
    EXPECT_EQ(combo("CBRazmernost")->itemText(2), QStringLiteral("кН"));
    EXPECT_EQ(combo("CBRazmernost")->currentText(), QStringLiteral("Н"));
    click("btn_Edit");
    // Editing alone does not unlock the rotation fields: the record must also be a rotating one.
    EXPECT_FALSE(child<QGroupBox>("GBParVrasch")->isEnabled());
}

TEST_F(SensorParamsWindowTest, ChangingTheIdAndSavingLeavesExactlyTheFileOfTheNewId) {
    const SSensorInfo old = sensor(1234, 2500, QStringLiteral("РВ31"));
    writeSensorFile(old);
    open();
    click("btn_Edit");
    // The ID is part of the file name, so this edit turns the save into a rename: the record goes
    // to "РВ31-2500 1235.p" and the file of 1234 has to go, or one sensor would be listed twice.
    edit("EditSensorID")->setText(QStringLiteral("1235"));
    click("btn_Save");
    // No file held the new name beforehand, so the save asks nothing.
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(sensorFiles(), QStringList{QStringLiteral("РВ31-2500 1235.p")});
    EXPECT_EQ(readFile(QStringLiteral("РВ31-2500 1235.p")).SensorID, 1235);
    EXPECT_FALSE(child<QPushButton>("btn_Save")->isEnabled()); // the list was refreshed
    ASSERT_EQ(list()->count(), 1);
    EXPECT_EQ(list()->item(0)->text(), QStringLiteral("РВ31-2500 1235"));
}

TEST_F(SensorParamsWindowTest, EditingWithoutRenamingRewritesTheSameFile) {
    writeSensorFile(sensor(1234, 2500, QStringLiteral("РВ31")));
    open();
    click("btn_Edit");
    // The title is not part of the file name, so source and target are the same file. The save
    // must neither ask about overwriting it nor delete it afterwards as the old one.
    edit("ETitle")->setText(QStringLiteral("Новый"));
    click("btn_Save");
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(sensorFiles(), QStringList{QStringLiteral("РВ31-2500 1234.p")});
    EXPECT_EQ(readFile(QStringLiteral("РВ31-2500 1234.p")).title(), QStringLiteral("Новый"));
}

TEST_F(SensorParamsWindowTest, AFailedWriteKeepsTheOldFileAndSaysSo) {
    writeSensorFile(sensor(1234, 2500, QStringLiteral("РВ31")));
    // Something that cannot be replaced by a file stands where the renamed sensor would go.
    ASSERT_TRUE(QDir(home.dir()).mkdir(QStringLiteral("РВ31-2500 1235.p")));
    open();
    click("btn_Edit");
    edit("EditSensorID")->setText(QStringLiteral("1235"));
    // The new file has to be written before the old one is removed. In the opposite order this
    // failed write would leave no file of the sensor at all.
    click("btn_Save");
    // First the question about the existing name, then the failure.
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[1].icon, QMessageBox::Critical);
    EXPECT_TRUE(messages.messages[1].text.contains(QStringLiteral("РВ31-2500 1235.p")));
    // The folder that blocks the name is not in this list, since sensorFiles() takes plain files
    // only.
    EXPECT_EQ(sensorFiles(), QStringList{QStringLiteral("РВ31-2500 1234.p")});
    EXPECT_EQ(readFile(QStringLiteral("РВ31-2500 1234.p")).SensorID, 1234);
    EXPECT_TRUE(child<QPushButton>("btn_Save")->isEnabled()); // still editing
}

TEST_F(SensorParamsWindowTest, AnotherSensorsFileOfTheSameNameIsReplacedOnlyWhenTheUserAgrees) {
    SSensorInfo other = sensor(1235, 2500, QStringLiteral("РВ31"));
    // A title of its own tells this record from the edited one once both would carry ID 1235.
    other.setTitle(QStringLiteral("Чужой"));
    writeSensorFile(other);
    writeSensorFile(sensor(1234, 2500, QStringLiteral("РВ31")));
    open();
    // Chosen by name, because the edit must start from 1234 wherever the list places it.
    selectFile(QStringLiteral("РВ31-2500 1234.p"));
    click("btn_Edit");
    edit("EditSensorID")->setText(QStringLiteral("1235"));
    messages.answer = QMessageBox::Cancel;
    click("btn_Save");
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].icon, QMessageBox::Question);
    // Cancel leaves both files alone, and the dialog stays in editing with the new ID still typed
    // in, which is why the second save below needs no further click on Edit.
    EXPECT_EQ(sensorFiles().size(), 2);
    EXPECT_EQ(readFile(QStringLiteral("РВ31-2500 1235.p")).title(), QStringLiteral("Чужой"));

    messages.answer = QMessageBox::Ok;
    click("btn_Save");
    // Agreeing does two things: the edited record replaces the one under 1235, and the file of
    // 1234 is removed as after any rename. Two files become one.
    EXPECT_EQ(sensorFiles(), QStringList{QStringLiteral("РВ31-2500 1235.p")});
    EXPECT_EQ(readFile(QStringLiteral("РВ31-2500 1235.p")).title(),
              QStringLiteral("Датчик крутящего момента"));
}

TEST_F(SensorParamsWindowTest, AddThenSaveFailsOnTheEmptyIdAndWritesNothing) {
    open();
    click("btn_Add");
    EXPECT_EQ(window->mode(), TfrmSensorParams::AddFile);
    EXPECT_TRUE(edit("EditSensorID")->text().isEmpty());
    EXPECT_TRUE(radio("RBNepod")->isChecked());
    // A new record starts with the torque units although the non-rotating button is checked. That
    // differs from loading a non-rotating file, where the force units are offered.
    EXPECT_EQ(combo("CBRazmernost")->itemText(1), QStringLiteral("Нм"));
    click("btn_Save");
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(sensorFiles().isEmpty());
}

TEST_F(SensorParamsWindowTest, AddedSensorIsSavedOnlyOnceAUnitIsChosen) {
    open();
    click("btn_Add");
    edit("EditSensorID")->setText(QStringLiteral("777"));
    edit("EditSensorType")->setText(QStringLiteral("Q63"));
    edit("EditMaxADC")->setText(QStringLiteral("3837"));
    edit("EditMaxFreq")->setText(QStringLiteral("0"));
    edit("EditToothCount")->setText(QStringLiteral("1"));
    // Item 1,5 with the x100 multiplier makes the rated value 150, which is where the name
    // "Q63-150 777.p" below comes from.
    combo("ComboBoxDiapaz")->setCurrentIndex(1); // 1,5
    radio("RB_Diapaz_x100")->setChecked(true);
    combo("ComboBoxTime")->setCurrentIndex(0);
    click("btn_Save");
    // Every field but the unit has been filled in, so this one message is about the unit, and it
    // must come before anything reaches the disk.
    EXPECT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(sensorFiles().isEmpty());

    combo("CBRazmernost")->setCurrentIndex(1);
    click("btn_Save");
    // Still the one message from the refused save: the second attempt adds none. The add mode and
    // the typed values have survived the refusal, so choosing the unit was enough.
    EXPECT_EQ(messages.messages.size(), 1u);
    ASSERT_EQ(sensorFiles(), QStringList{QStringLiteral("Q63-150 777.p")});
    const SSensorInfo saved = readFile(QStringLiteral("Q63-150 777.p"));
    EXPECT_EQ(saved.UnitScale, 1);
    EXPECT_FLOAT_EQ(saved.RatedValue, 150.0f);
    EXPECT_EQ(saved.NonRotating, 1);
    EXPECT_FLOAT_EQ(saved.AccuracyClass, 0.1f); // defaults of what the form does not show
}

TEST_F(SensorParamsWindowTest, AZeroAdcRangeIsRefusedAndNothingIsWritten) {
    writeSensorFile(sensor(1234, 2500, QStringLiteral("РВ31")));
    open();
    click("btn_Edit");
    edit("EditMaxADC")->setText(QStringLiteral("0"));
    // Changed along with the bad field, so that a partly applied save would show in the file as
    // well.
    edit("ETitle")->setText(QStringLiteral("Не сохранится"));
    click("btn_Save");
    ASSERT_EQ(messages.messages.size(), 1u);
    const SSensorInfo onDisk = readFile(QStringLiteral("РВ31-2500 1234.p"));
    // 3837 is what the file was written with; the record is checked as a whole before the file is
    // touched.
    EXPECT_EQ(onDisk.AdcFullScale, 3837u);
    EXPECT_EQ(onDisk.title(), QStringLiteral("Датчик крутящего момента"));
}

TEST_F(SensorParamsWindowTest, DeletesTheTickedEntriesAfterTheQuestion) {
    writeSensorFile(sensor(1001, 100));
    writeSensorFile(sensor(1002, 100));
    writeSensorFile(sensor(1003, 100));
    open();
    ASSERT_EQ(list()->count(), 3);
    // Deletion goes by the tick boxes. Ticking the first and third entries leaves a gap, so
    // removing a range or the current row would give a different result.
    list()->item(entryOf(QStringLiteral("Q63-100 1001.p")))->setCheckState(Qt::Checked);
    list()->item(entryOf(QStringLiteral("Q63-100 1003.p")))->setCheckState(Qt::Checked);

    messages.answer = QMessageBox::Cancel;
    click("btn_Delete");
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("Удалить отмеченные файлы?"));
    EXPECT_EQ(messages.messages[0].caption, QStringLiteral("Предупреждение"));
    EXPECT_EQ(messages.messages[0].icon, QMessageBox::Question);
    // Cancel must also keep the ticks, because the second click on Delete works on them without
    // ticking again.
    EXPECT_EQ(sensorFiles().size(), 3);

    messages.answer = QMessageBox::Ok;
    click("btn_Delete");
    EXPECT_EQ(sensorFiles(), QStringList{QStringLiteral("Q63-100 1002.p")});
    EXPECT_EQ(list()->count(), 1);

    // Nothing ticked: no question.
    click("btn_Delete");
    // The two messages are the questions from the earlier clicks, the cancelled one and the agreed
    // one.
    EXPECT_EQ(messages.messages.size(), 2u);
}

TEST_F(SensorParamsWindowTest, AnEntryIsItsFileEvenWhenTheNameHoldsDotP) {
    // The name holds ".p" twice and only the last one is the extension. Cut at the first, the
    // entry would read "A", and Delete would look for a file that is not there.
    home.write(QStringLiteral("A.p1 5.p"), QByteArray(SSensorInfo::kSize, '\0'));
    open();
    ASSERT_EQ(list()->count(), 1);
    EXPECT_EQ(list()->item(0)->text(), QStringLiteral("A.p1 5"));
    list()->item(0)->setCheckState(Qt::Checked);
    click("btn_Delete");
    EXPECT_TRUE(sensorFiles().isEmpty());
}

TEST_F(SensorParamsWindowTest, CurrentSensorTakesSlotZerosWholeRecordSoASaveWritesThatSensor) {
    SSensorInfo fileSensor = sensor(1234, 2500, QStringLiteral("РВ31"));
    // The two records differ in ZeroOffset and WorksNumber as well. If only the visible fields
    // were taken from the slot, the saved file would carry 7 and 11 from the loaded file instead
    // of -2.5 and 45.
    fileSensor.ZeroOffset = 7;
    fileSensor.WorksNumber = 11;
    writeSensorFile(fileSensor);
    SSensorInfo connected = sensor(12345, 2000, QStringLiteral("Q63"));
    connected.ZeroOffset = -2.5f;
    connected.WorksNumber = 45;
    sensors[0] = std::make_unique<SSensorInfo>(connected);
    open();
    ASSERT_EQ(list()->count(), 1);

    click("btn_CurrentSensor");
    EXPECT_EQ(edit("EditSensorID")->text(), QStringLiteral("12345"));
    // The record on screen no longer comes from the listed file. An entry left selected would make
    // the save look like a rename of it and cost that file.
    EXPECT_TRUE(list()->selectedItems().isEmpty());
    EXPECT_EQ(window->record(), connected);
    click("btn_Edit");
    click("btn_Save");
    EXPECT_TRUE(messages.messages.empty());
    // The selected file is not deleted, and the connected sensor's own values are saved.
    EXPECT_EQ(sensorFiles(),
              (QStringList{QStringLiteral("Q63-2000 12345.p"), QStringLiteral("РВ31-2500 1234.p")}));
    const SSensorInfo saved = readFile(QStringLiteral("Q63-2000 12345.p"));
    EXPECT_FLOAT_EQ(saved.ZeroOffset, -2.5f);
    EXPECT_EQ(saved.WorksNumber, 45);
    EXPECT_FLOAT_EQ(readFile(QStringLiteral("РВ31-2500 1234.p")).ZeroOffset, 7.0f);
}

TEST_F(SensorParamsWindowTest, CurrentSensorWithoutASensorShowsEmptyFields) {
    // The file gives the form something to show first, so the blank fields below prove that an
    // empty slot clears them and does not just leave them alone.
    writeSensorFile(sensor(1234, 2500));
    open();
    click("btn_CurrentSensor");
    EXPECT_TRUE(edit("EditSensorID")->text().isEmpty());
    EXPECT_EQ(combo("ComboBoxDiapaz")->currentIndex(), -1);
}

TEST_F(SensorParamsWindowTest, TitleAndQuantityAreCutWithTheCaretAfterTheLastKeptCharacter) {
    writeSensorFile(sensor(1234, 2500));
    open();
    click("btn_Edit");
    QLineEdit* title = edit("ETitle");
    title->clear();
    title->setFocus();
    // Six key presses more than the title holds: they are dropped and the caret stays at 59. A
    // caret sent elsewhere by the cut would put the next characters in the middle of the text.
    QTest::keyClicks(title, QString(65, QLatin1Char('W')));
    EXPECT_EQ(title->text(), QString(59, QLatin1Char('W')));
    EXPECT_EQ(title->cursorPosition(), 59);
    QLineEdit* quantity = edit("EIzmParam");
    // Here the text arrives in one step instead of key by key, and 40 characters must be cut to 39
    // in the same way.
    quantity->setText(QString(40, QChar(u'q')));
    EXPECT_EQ(quantity->text().size(), 39);
    EXPECT_EQ(quantity->cursorPosition(), 39);
    click("btn_Save");
    // The full 59 characters come back from disk, so the limit of the field fits what the record
    // can store.
    EXPECT_EQ(readFile(QStringLiteral("Q63-2500 1234.p")).title(), QString(59, QLatin1Char('W')));
}

TEST_F(SensorParamsWindowTest, AFileThatCannotBeReadLeavesTheShownRecord) {
    writeSensorFile(sensor(1234, 2500));
    open();
    ASSERT_EQ(list()->count(), 1);
    ASSERT_TRUE(QFile::remove(home.file(QStringLiteral("Q63-2500 1234.p"))));
    // The entry is still listed although its file is gone, so this load fails. The fields must
    // keep 1234 and not go blank or half filled.
    window->LoadEntry(0);
    EXPECT_EQ(edit("EditSensorID")->text(), QStringLiteral("1234"));
}

TEST_F(SensorParamsWindowTest, AMouseClickOnAnEntryLoadsItAsTheKeysDo) {
    SSensorInfo first = sensor(1001, 100);
    SSensorInfo second = sensor(1002, 2500, QStringLiteral("РВ31"));
    second.ToothCount = 60;
    second.AdcFullScale = 4000;
    writeSensorFile(first);
    writeSensorFile(second);
    open();
    ASSERT_EQ(list()->count(), 2);
    // Opening has loaded the other entry, so each field checked below has to change through this
    // click.
    clickFile(QStringLiteral("РВ31-2500 1002.p"));
    EXPECT_EQ(edit("EditSensorID")->text(), QStringLiteral("1002"));
    EXPECT_EQ(edit("EditSensorType")->text(), QStringLiteral("РВ31"));
    EXPECT_EQ(edit("EditMaxADC")->text(), QStringLiteral("4000"));
    EXPECT_EQ(edit("EditToothCount")->text(), QStringLiteral("60"));
    EXPECT_EQ(combo("ComboBoxDiapaz")->currentText(), QStringLiteral("2,5"));
    // The click must move the current row besides loading the record, since the arrow key below
    // starts from that row.
    EXPECT_EQ(list()->currentRow(), entryOf(QStringLiteral("РВ31-2500 1002.p")));

    // The arrow key back up loads the first one, as the click loads this one.
    QTest::keyClick(list(), Qt::Key_Up);
    EXPECT_EQ(edit("EditSensorID")->text(), QStringLiteral("1001"));
    clickFile(QStringLiteral("РВ31-2500 1002.p"));
    EXPECT_EQ(edit("EditSensorID")->text(), QStringLiteral("1002"));
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(SensorParamsWindowTest, AnEntryThatDidNotLoadCanNeitherBeEditedNorReplacedAndIsNamed) {
    writeSensorFile(sensor(1001, 100));
    writeSensorFile(sensor(1002, 100));
    // Overwrites the valid file just written, so the name stays a proper one and only the content
    // is damaged.
    home.write(QStringLiteral("Q63-100 1002.p"), QByteArray(10, 'x')); // no sensor file's size
    open();
    clickFile(QStringLiteral("Q63-100 1001.p"));
    ASSERT_TRUE(messages.messages.empty());
    clickFile(QStringLiteral("Q63-100 1002.p"));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].text.contains(QStringLiteral("Q63-100 1002.p")));
    EXPECT_TRUE(messages.messages[0].text.contains(QStringLiteral("повреждён")));
    // The form still shows sensor 1001 while the entry of 1002 is selected. With Edit available, a
    // save could put the first sensor's record in place of the second entry's file.
    EXPECT_FALSE(child<QPushButton>("btn_Edit")->isEnabled());
    QTest::mouseClick(child<QPushButton>("btn_Edit"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>("btn_Save"), Qt::LeftButton);
    // The damaged file stays, and the record still on screen was not written over anything.
    EXPECT_EQ(sensorFiles(),
              (QStringList{QStringLiteral("Q63-100 1001.p"), QStringLiteral("Q63-100 1002.p")}));
    EXPECT_EQ(home.read(QStringLiteral("Q63-100 1002.p")), QByteArray(10, 'x'));

    // A sound entry gives the button back.
    clickFile(QStringLiteral("Q63-100 1001.p"));
    EXPECT_TRUE(child<QPushButton>("btn_Edit")->isEnabled());
}

struct BadFieldCase {
    const char* edit;
    const char* text;
    const char* caption; // the field's label, named in the message
};

// Names a failing case by field and input, for example EditMaxADC=-5.
void PrintTo(const BadFieldCase& c, std::ostream* os) {
    *os << c.edit << "=" << c.text;
}

class SensorParamsBadFieldTest : public SensorParamsWindowTest,
                                 public ::testing::WithParamInterface<BadFieldCase> {};

// Out of its range or no number at all: refused in the dialog's language, naming the field, and the
// file on disk stays as it was.
TEST_P(SensorParamsBadFieldTest, IsRefusedNamingTheFieldAndNothingIsWritten) {
    const BadFieldCase c = GetParam();
    writeSensorFile(sensor(1234, 2500, QStringLiteral("РВ31")));
    open();
    click("btn_Edit");
    // setText() is not subject to a validator, so the bad value surely reaches the field and the
    // check made on saving is what gets tested.
    edit(c.edit)->setText(QString::fromUtf8(c.text));
    edit("ETitle")->setText(QStringLiteral("Не сохранится"));
    click("btn_Save");
    ASSERT_EQ(messages.messages.size(), 1u);
    const QString text = messages.messages[0].text;
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.caption))) << text.toStdString();
    // The word would betray an English conversion message passed on to the user unchanged.
    EXPECT_FALSE(text.contains(QStringLiteral("valid"))) << text.toStdString();
    EXPECT_EQ(sensorFiles(), QStringList{QStringLiteral("РВ31-2500 1234.p")});
    const SSensorInfo onDisk = readFile(QStringLiteral("РВ31-2500 1234.p"));
    EXPECT_EQ(onDisk.AdcFullScale, 3837u);
    EXPECT_EQ(onDisk.title(), QStringLiteral("Датчик крутящего момента"));
}

// Each case spoils a single field, so the caption in the message can only be that field's. Zero is
// refused for the ADC range, but there is no such case for EditMaxFreq: an added non-rotating
// sensor is saved with 0 there.
INSTANTIATE_TEST_SUITE_P(Fields, SensorParamsBadFieldTest,
                         ::testing::Values(BadFieldCase{"EditMaxADC", "-5", "Диапазон значений датчика"},
                                           BadFieldCase{"EditMaxADC", "0", "Диапазон значений датчика"},
                                           BadFieldCase{"EditToothCount", "-2", "Количество зубьев"},
                                           BadFieldCase{"EditMaxFreq", "-100", "Макс. частота вращения"},
                                           BadFieldCase{"EditSensorID", "", "ID датчика"},
                                           BadFieldCase{"EditSensorID", "-3", "ID датчика"},
                                           BadFieldCase{"EditMaxADC", "много", "Диапазон значений датчика"}));

// A file that stays where it was (here a folder took the name, which no one can unlink) is reported
// with its name and the system's reason, after a rename as after a delete.
TEST_F(SensorParamsWindowTest, AFileThatCannotBeRemovedIsReportedByNameAndReason) {
    writeSensorFile(sensor(1234, 2500, QStringLiteral("РВ31")));
    writeSensorFile(sensor(1001, 100));
    open();
    clickFile(QStringLiteral("РВ31-2500 1234.p"));
    click("btn_Edit");
    edit("EditSensorID")->setText(QStringLiteral("1235"));
    const QString old = QStringLiteral("РВ31-2500 1234.p");
    // The swap has to happen between loading and saving: the dialog needs a real file to load, and
    // only then may a folder take its name. The inner folder keeps it from being empty, so
    // removing it as a directory would fail too.
    ASSERT_TRUE(QFile::remove(home.file(old)));
    ASSERT_TRUE(QDir(home.dir()).mkpath(old + QStringLiteral("/inside")));
    click("btn_Save");
    // Only the removal fails. The new name was free, so there is no question, and the file of 1235
    // is already written, which is why the message names both files.
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(messages.messages[0].text.contains(old)) << messages.messages[0].text.toStdString();
    EXPECT_TRUE(messages.messages[0].text.contains(QStringLiteral("РВ31-2500 1235.p")));

    // Emptied so that the count for the deletion starts from zero.
    messages.messages.clear();
    const QString ticked = QStringLiteral("Q63-100 1001.p");
    // Looked up after the save, because the refreshed list may have moved the rows.
    const int row = entryOf(ticked);
    ASSERT_GE(row, 0);
    list()->item(row)->setCheckState(Qt::Checked);
    ASSERT_TRUE(QFile::remove(home.file(ticked)));
    ASSERT_TRUE(QDir(home.dir()).mkpath(ticked + QStringLiteral("/inside")));
    click("btn_Delete");
    ASSERT_EQ(messages.messages.size(), 2u); // the question, then the failure
    EXPECT_EQ(messages.messages[1].icon, QMessageBox::Critical);
    EXPECT_TRUE(messages.messages[1].text.contains(ticked)) << messages.messages[1].text.toStdString();
}

// A character Windows-1251 lacks would be stored as '?': it is refused as it is typed.
TEST_F(SensorParamsWindowTest, CharactersWithoutAWindows1251CodeAreRefusedWhileTyping) {
    writeSensorFile(sensor(1234, 2500));
    open();
    click("btn_Edit");
    for (const char* name : {"ETitle", "EIzmParam", "EditSensorType"}) {
        QLineEdit* text = edit(name);
        // Removes the loaded text, which would otherwise stand in front of the typed characters
        // and, in the type field, use up its 11 places.
        text->clear();
        for (const QString& typed : {QStringLiteral("Ж"), QStringLiteral("中"), QStringLiteral("1"),
                                     QStringLiteral("✓"), QStringLiteral("€")}) {
            // Built by hand so that the event carries exactly this text, whatever the keyboard
            // layout.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
            QCoreApplication::sendEvent(text, &press);
        }
        // Ж and € have codes in Windows-1251, 中 and ✓ do not. The accepted characters in between
        // show that a refusal drops one character and leaves the rest of the typing alone.
        EXPECT_EQ(text->text(), QStringLiteral("Ж1€")) << name;
    }
}

} // namespace
