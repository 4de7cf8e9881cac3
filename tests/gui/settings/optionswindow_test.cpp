/*
 * Runs the options dialog against a temporary Settings.INI and checks three places a value can be:
 * the dialog's pending choices, the file, and the program options in force. A test loads the
 * options, fills the dialog from them, changes controls and presses Apply. Apply either accepts,
 * having written the file and taken the values over, or shows one message and stays open with
 * nothing stored. The helper that presses Apply turns these outcomes into Accepted and Rejected.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/platform/applocale.h"
#include "core/settings/optionlists.h"
#include "core/settings/settings.h"
#include "gui/main/messagerecorder.h"
#include "gui/settings/optionswindow.h"
#include "support/temphome.h"

namespace {

class OptionsWindowTest : public CTempHomeTest {
protected:
    void SetUp() override {
        // Options are held for the whole process, so they are loaded anew from this test's home,
        // where no settings file exists yet.
        LoadProgramOptions();
        dialog.FillFilterListFull();
    }

    template <class T>
    T* control(const char* name) {
        T* found = dialog.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Apply, as the user presses it while the dialog is shown.
    int apply() {
        int result = -1;
        // Both timers fire inside exec(), in the order they were queued. If Apply is accepted the
        // dialog is already hidden and the second does nothing; if refused, the second closes it.
        // Rejected therefore means that Apply did not go through.
        QTimer::singleShot(0, [&] { control<QPushButton>("btn_Apply")->click(); });
        QTimer::singleShot(0, [&] {
            if (dialog.isVisible())
                dialog.reject(); // the dialog stayed open
        });
        result = dialog.exec();
        return result;
    }

    // Raw bytes, so tests can compare key order, decimal commas and line ends as well as values.
    QByteArray settings() const { return home.read(QStringLiteral("Settings.INI")); }

    MessageRecorder messages;
    // Supplies the words for the filter list, which makes its entries "100 Гц", "1000 Гц" and
    // "Нет".
    TfrmOptions dialog{[] { return TfrmOptions::FilterWords{QStringLiteral("Гц"), QStringLiteral("Нет")}; }};
};

} // namespace

TEST_F(OptionsWindowTest, ApplyWithoutChangesRewritesTheSameValues) {
    // Written exactly as the program writes it, with decimal commas and CRLF, so that the file can
    // be compared byte for byte after Apply.
    home.write(QStringLiteral("Settings.INI"),
               "[Options]\r\nPERIOD_MOMENT_SEC=0,5\r\nPERIOD_TEMP=4\r\nTYPE_FILTER=2\r\nSOUND_ON=0\r\n"
               "ADD_TOCHNOST=1\r\nMOMENT_DIAPAZON=2500\r\nFREQ_DIAPAZON=1200\r\nPOWER_DIAPAZON=3600\r\n"
               "TIME_DIAPAZON=30\r\nNEGATIVE_POWER=1\r\n");
    const QByteArray before = settings();
    // SetUp loaded the options before this file existed, so they have to be read again.
    LoadProgramOptions();
    const SProgramOptions o = ProgramOptions();
    dialog.InitOptionsDialog(o.PeriodMomentSec, o.PeriodTemp, o.TypeFilter, false, o.AddTochnost);
    // List position and filter code differ: code 2 is at position 0, code 1 at position 1 and code
    // 3 at position 2.
    EXPECT_EQ(control<QComboBox>("ComboBoxTypeFilter")->currentIndex(), 0);
    EXPECT_EQ(control<QLineEdit>("ESourceMomentDiapazon")->text(), QStringLiteral("2500"));

    ASSERT_EQ(apply(), QDialog::Accepted);
    EXPECT_EQ(settings(), before);
    EXPECT_EQ(dialog.PendingFilterCode(), 2);
    EXPECT_FALSE(dialog.PendingSoundOn());
    EXPECT_TRUE(dialog.PendingAddTochnost());
    EXPECT_EQ(ProgramOptions().TimeDiapazon, 30.0);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(OptionsWindowTest, TheOperatorsShortListKeepsAStoredNoFilterCode) {
    // The short list has only the 100 and 1000 entries, so code 3 has nothing to select and the
    // position is -1. Apply must keep the stored 3 and not derive a code from the empty selection.
    dialog.FillFilterListShort();
    ASSERT_EQ(control<QComboBox>("ComboBoxTypeFilter")->count(), 2);
    dialog.InitOptionsDialog(1.0f, 2.0f, 3, true, false);
    EXPECT_EQ(control<QComboBox>("ComboBoxTypeFilter")->currentIndex(), -1);
    ASSERT_EQ(apply(), QDialog::Accepted);
    EXPECT_EQ(dialog.PendingFilterCode(), 3);
    EXPECT_EQ(ReadTypeFilter(), 3);
}

TEST_F(OptionsWindowTest, NearbyPeriodsSelectTheirListEntry) {
    // The match leans to one side: 0.21 still selects the 0.2 entry, but 0.19, just as far below
    // it, selects none. 8 and 10 seconds stand at positions 5 and 6, while 3 has no entry.
    const std::pair<float, int> cases[] = {{0.205f, 0}, {0.21f, 0}, {0.19f, -1}, {8.0f, 5}, {3.0f, -1}};
    for (const auto& [seconds, position] : cases) {
        dialog.InitOptionsDialog(seconds, 2.0f, 1, true, false);
        EXPECT_EQ(control<QComboBox>("ComboBoxPeriodMoment")->currentIndex(), position) << seconds;
    }
}

TEST_F(OptionsWindowTest, ChoicesBecomeThePendingValuesAndAreWritten) {
    dialog.InitOptionsDialog(1.0f, 2.0f, 1, true, false);
    auto* periods = control<QComboBox>("ComboBoxPeriodMoment");
    periods->setCurrentIndex(6);
    // Sent by hand, because setCurrentIndex() alone does not emit activated().
    emit periods->activated(6);
    auto* filters = control<QComboBox>("ComboBoxTypeFilter");
    filters->setCurrentIndex(2);
    emit filters->activated(2);
    // click() toggles, so the results depend on the values passed in above: sound goes from on to
    // off, the other box from off to on.
    control<QCheckBox>("SoundAlert")->click();
    control<QCheckBox>("SelectAddTochnost")->click();
    control<QLineEdit>("ESourcePowerDiapazon")->setText(QStringLiteral("12,5"));
    control<QCheckBox>("CBNegativePower")->setChecked(false);

    ASSERT_EQ(apply(), QDialog::Accepted);
    EXPECT_EQ(dialog.PendingPeriodMoment(), 10.0f);
    EXPECT_EQ(dialog.PendingFilterCode(), 3);
    EXPECT_FALSE(dialog.PendingSoundOn());
    EXPECT_TRUE(dialog.PendingAddTochnost());
    // Read back from the file, while the Pending values come from the dialog; Apply has to set
    // both.
    EXPECT_EQ(ReadPeriodMomentSec(), 10.0f);
    EXPECT_EQ(ReadPowerDiapazon(), 12.5);
    EXPECT_EQ(ProgramOptions().PowerDiapazon, 12.5);
    EXPECT_FALSE(ProgramOptions().NegativePower);
    EXPECT_FALSE(ReadNegativePower());
}

TEST_F(OptionsWindowTest, AnInvalidRangeKeepsTheDialogOpenAndWritesNothing) {
    const SProgramOptions before = ProgramOptions();
    dialog.InitOptionsDialog(0.5f, 2.0f, 2, false, true);
    // A good value next to a bad one: the 500 must not be stored either, which requires every
    // field to be checked before the first write.
    control<QLineEdit>("ESourceMomentDiapazon")->setText(QStringLiteral("500"));
    control<QLineEdit>("ESourcePowerDiapazon")->setText(QStringLiteral("abc"));

    EXPECT_EQ(apply(), QDialog::Rejected); // still open after Apply; closed by the test
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("'abc' is not a valid floating point value"));
    // The home started without this file, so its absence proves that nothing was written.
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("Settings.INI"))));
    EXPECT_EQ(ProgramOptions().MomentDiapazon, before.MomentDiapazon);
}

TEST_F(OptionsWindowTest, RangesTakeEitherDecimalMarkUnderAPointLocale) {
    // The lists show "0,2" whatever the locale; the ranges take "2,5" as the manual writes it and
    // "123.5" as a point locale's keyboard gives it.
    AppLocale::set(QLocale::c());
    dialog.InitOptionsDialog(0.5f, 2.0f, 2, false, true);
    control<QLineEdit>("ESourceMomentDiapazon")->setText(QStringLiteral("123,5"));
    control<QLineEdit>("ESourceTimeDiapazon")->setText(QStringLiteral("2.5"));
    const int result = apply();
    AppLocale::reset();
    ASSERT_EQ(result, QDialog::Accepted)
        << (messages.messages.empty() ? "" : messages.messages[0].text.toStdString());
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(ProgramOptions().MomentDiapazon, 123.5);
    EXPECT_EQ(ProgramOptions().TimeDiapazon, 2.5);
}

TEST_F(OptionsWindowTest, ARangeThatIsNoFiniteNumberIsRefusedToo) {
    // "nan" and "inf" can be parsed as doubles but are not finite, 1e400 is beyond the largest
    // double of about 1.8e308, and the empty text is no number at all.
    for (const char* text : {"nan", "inf", "-inf", "1e400", ""}) {
        // Cleared on each pass, so a count of one means one message for this text.
        messages.messages.clear();
        dialog.InitOptionsDialog(0.5f, 2.0f, 2, false, true);
        control<QLineEdit>("ESourceTimeDiapazon")->setText(QString::fromLatin1(text));
        EXPECT_EQ(apply(), QDialog::Rejected) << text;
        ASSERT_EQ(messages.messages.size(), 1u) << text;
        EXPECT_EQ(messages.messages[0].text,
                  QStringLiteral("'%1' is not a valid floating point value").arg(QString::fromLatin1(text)));
    }
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("Settings.INI"))));
}

TEST_F(OptionsWindowTest, StoredValuesOutOfRangeShowTheDefaultsInForce) {
    // Each value can be read as a number but is not allowed: 3 is no listed period, 7 no filter
    // code, 3,4e38 too large and -60 negative.
    home.write(QStringLiteral("Settings.INI"),
               "[Options]\r\nPERIOD_MOMENT_SEC=3\r\nTYPE_FILTER=7\r\nMOMENT_DIAPAZON=3,4e38\r\n"
               "TIME_DIAPAZON=-60\r\n");
    dialog.FillFilterListFull();
    LoadProgramOptions();
    const SProgramOptions o = ProgramOptions();
    dialog.InitOptionsDialog(o.PeriodMomentSec, o.PeriodTemp, o.TypeFilter, true, o.AddTochnost);
    // Each rejected value is replaced on its own by its default, which the dialog then shows as if
    // it had been stored.
    EXPECT_EQ(control<QComboBox>("ComboBoxPeriodMoment")->currentText(), QStringLiteral("1"));
    EXPECT_EQ(control<QComboBox>("ComboBoxTypeFilter")->currentIndex(), 1); // 1000 Hz, code 1
    EXPECT_EQ(control<QLineEdit>("ESourceMomentDiapazon")->text(), QStringLiteral("60"));
    EXPECT_EQ(control<QLineEdit>("ESourceTimeDiapazon")->text(), QStringLiteral("60"));
}

TEST_F(OptionsWindowTest, ARangeTheFileWouldNotTakeBackIsRefused) {
    // These are finite numbers, so they pass the number check and meet the range check. 3.4e38
    // even fits a float, whose limit is about 3.403e38, so the upper bound lies below that.
    for (const char* text : {"-60", "0", "3,4e38"}) {
        messages.messages.clear();
        dialog.InitOptionsDialog(0.5f, 2.0f, 2, false, true);
        control<QLineEdit>("ESourceTimeDiapazon")->setText(QString::fromLatin1(text));
        EXPECT_EQ(apply(), QDialog::Rejected) << text;
        ASSERT_EQ(messages.messages.size(), 1u) << text;
        // Only the start is compared, because the message goes on to name the upper limit.
        EXPECT_TRUE(messages.messages[0].text.startsWith(
            QStringLiteral("'%1' is not above 0").arg(QString::fromLatin1(text))))
            << messages.messages[0].text.toStdString();
    }
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("Settings.INI"))));
}

TEST_F(OptionsWindowTest, AFailedWriteKeepsTheDialogOpenAndTakesNothingOver) {
    // A directory with the file's name makes the write fail although the entered values are good.
    ASSERT_TRUE(QDir(home.dir()).mkdir(QStringLiteral("Settings.INI")));
    dialog.InitOptionsDialog(0.5f, 2.0f, 2, false, true);
    control<QLineEdit>("ESourceMomentDiapazon")->setText(QStringLiteral("500"));
    EXPECT_EQ(apply(), QDialog::Rejected);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].text.startsWith(QStringLiteral("Unable to write to ")));
    // The file is written before the options in force are changed, so a failure leaves the old
    // range working.
    EXPECT_NE(ProgramOptions().MomentDiapazon, 500.0);
}

TEST_F(OptionsWindowTest, EveryFillOfTheFilterListIsAnnounced) {
    QStringList announced;
    // Each announcement replaces the one before, so the checks see only the latest fill.
    QObject::connect(&dialog, &TfrmOptions::filterListFilled, [&](const QStringList& e) { announced = e; });
    dialog.FillFilterListShort();
    EXPECT_EQ(announced, (QStringList{QStringLiteral("100 Гц"), QStringLiteral("1000 Гц")}));
    dialog.FillFilterListFull();
    EXPECT_EQ(announced.size(), 3);
    // Refilling repeats the form used last, here the full one, so "Нет" is still the last entry.
    dialog.RefillFilterList();
    EXPECT_EQ(announced.last(), QStringLiteral("Нет"));
    EXPECT_EQ(RecordedFilterListForm(), FilterListForm::Full);
}
