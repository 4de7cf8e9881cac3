/*
 * Drives the colour scheme dialog through its real controls against a temporary home directory.
 * Each theme the dialog paints is appended to a list, so tests can tell from its length and
 * contents when painting took place. Theme files and the stored index must be written before the
 * dialog is created, since creation reads them and paints once. Modal child dialogs are answered
 * by zero-delay timers queued before the click that opens them.
 */
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

#include "core/language/language.h"
#include "core/platform/registry.h"
#include "core/theme/currentcolors.h"
#include "core/theme/themeindex.h"
#include "gui/main/messagerecorder.h"
#include "gui/settings/colorshemewindow.h"
#include "gui/settings/savethemewindow.h"
#include "support/temphome.h"

namespace {

// Starts from the built-in theme, so two test themes differ only in name and first graph colour.
SColorTheme Named(const QString& name, WinColor firstGraph) {
    SColorTheme theme = BuiltInTheme();
    theme.setName(name);
    theme.FirstGraph = firstGraph;
    return theme;
}

class ColorShemeTest : public CTempHomeTest {
protected:
    // The active language is shared by the whole process, so a test that applies one must not pass
    // it on to the next.
    void TearDown() override { ResetActiveLanguage(); }

    void writeThemes(const std::vector<SColorTheme>& themes) {
        // The file is plain records one after another with no header; a single theme takes 156
        // bytes, as the size checks below show.
        QByteArray bytes;
        for (const SColorTheme& theme : themes) {
            const auto record = theme.encode();
            bytes.append(record.data(), static_cast<qsizetype>(record.size()));
        }
        home.write(QStringLiteral("themes"), bytes);
    }

    void create() {
        // Painting is replaced by recording. The constructor already calls this, so painted[0] is
        // always the theme shown at creation.
        dialog = std::make_unique<TfrmColorSheme>([this](const SColorTheme& t) { painted.push_back(t); });
        saveTheme = std::make_unique<TfrmSaveTheme>(dialog.get());
        dialog->SetSaveThemeDialog(saveTheme.get());
    }

    template <class T>
    T* control(const char* name) {
        T* found = dialog->findChild<T*>(QString::fromLatin1(name));
        // Not fatal, so a misspelt name is reported here by name before the caller uses the null
        // pointer.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    void choose(int position) {
        auto* themes = control<QComboBox>("ListThemes");
        themes->setCurrentIndex(position);
        // setCurrentIndex() does not emit activated(), the signal a user's choice gives, so it is
        // sent by hand.
        emit themes->activated(position);
    }

    // Clicks an entry of a colour list, then picks a colour in the colour dialog.
    void pickColour(const char* list, int row, const QColor& colour) {
        auto* box = control<QListWidget>(list);
        box->setCurrentRow(row);
        // Must be queued before the click: the click returns only after the colour dialog closes,
        // and the timer fires inside that dialog's own event loop.
        QTimer::singleShot(0, [this, colour] {
            auto* picker = dialog->findChild<QColorDialog*>(QStringLiteral("ColorDialog1"));
            picker->setCurrentColor(colour);
            picker->accept();
        });
        control<QPushButton>("btn_SelectColor")->click();
    }

    MessageRecorder messages;
    // Declared before the dialog so that it outlives the callback that appends to it.
    std::vector<SColorTheme> painted;
    std::unique_ptr<TfrmColorSheme> dialog;
    // Declared after its parent dialog and so destroyed first. The other way round, the parent
    // would delete this child and the pointer would then delete it again.
    std::unique_ptr<TfrmSaveTheme> saveTheme;
};

} // namespace

TEST_F(ColorShemeTest, CreationPaintsTheStoredThemeAndListsTheSavedOnes) {
    writeThemes({Named(QStringLiteral("Ночь"), 1), Named(QStringLiteral("День"), 2)});
    // Index 0 is the built-in theme and saved ones count from 1, so 2 means the second record,
    // "День".
    ASSERT_TRUE(WriteThemeIndex(2));
    create();
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].name(), QStringLiteral("День"));
    auto* themes = control<QComboBox>("ListThemes");
    ASSERT_EQ(themes->count(), 3);
    EXPECT_EQ(themes->itemText(0), QStringLiteral("Original scheme"));
    EXPECT_EQ(themes->itemText(2), QStringLiteral("День"));
    EXPECT_FALSE(control<QPushButton>("btn_SaveAs")->isEnabled());
    dialog->show();
    EXPECT_EQ(themes->currentIndex(), 2);
}

TEST_F(ColorShemeTest, OriginalSchemeStaysFirstInAnyLanguage) {
    home.copyShipped(QStringLiteral("eng.lng"));
    create();
    ApplyLanguage(0);
    EXPECT_EQ(control<QComboBox>("ListThemes")->itemText(0), QStringLiteral("Original scheme"));
}

TEST_F(ColorShemeTest, PreviewThenCancelPaintsTheThemeInForceAgain) {
    create();
    // Row 5 is tied to ChartInnerBackground, as the next checks show; reordering the list would
    // break this number.
    pickColour("LB_Graphik", 5, QColor(10, 20, 30)); // inner chart background
    EXPECT_TRUE(control<QPushButton>("btn_SaveAs")->isEnabled());
    EXPECT_EQ(dialog->EditedTheme().ChartInnerBackground, RgbToWinColor(QColor(10, 20, 30).rgb()));
    control<QPushButton>("btn_Preview")->click();
    ASSERT_EQ(painted.size(), 2u);
    // WinColor keeps blue in the high byte and red in the low one: 30, 20, 10 are 0x1E, 0x14,
    // 0x0A, giving 0x001E140A.
    EXPECT_EQ(painted[1].ChartInnerBackground, 0x001E140Au);
    control<QPushButton>("btn_Cancel")->click();
    // Three paints in all: creation, preview and the return to the theme in force on Cancel.
    ASSERT_EQ(painted.size(), 3u);
    EXPECT_EQ(painted[2], BuiltInTheme());
    EXPECT_EQ(ThemeIndex(), 0);
}

TEST_F(ColorShemeTest, AColourChosenBeforeAnyEntryChangesNoThemeButAllowsSaving) {
    create();
    // The same steps as pickColour but with no list row selected, so the colour has no target.
    QTimer::singleShot(0, [this] {
        auto* picker = dialog->findChild<QColorDialog*>(QStringLiteral("ColorDialog1"));
        picker->setCurrentColor(Qt::magenta);
        picker->accept();
    });
    control<QPushButton>("btn_SelectColor")->click();
    EXPECT_EQ(dialog->EditedTheme(), BuiltInTheme());
    EXPECT_TRUE(control<QPushButton>("btn_SaveAs")->isEnabled());
}

TEST_F(ColorShemeTest, SaveAsAppendsANamedThemeAndSetPutsItInForce) {
    create();
    dialog->show();
    pickColour("LB_Indicator", 1, QColor(255, 128, 0)); // lit digit
    // Runs while the save dialog is open, since btn_SaveAs returns only after that dialog closes.
    QTimer::singleShot(0, [this] {
        auto* name = saveTheme->findChild<QLineEdit*>(QStringLiteral("Edit_ThemeName"));
        name->setText(QStringLiteral("Оранжевая тема для стенда")); // cut to 19 by the field
        saveTheme->findChild<QPushButton*>(QStringLiteral("btn_OK"))->click();
    });
    control<QPushButton>("btn_SaveAs")->click();
    auto* themes = control<QComboBox>("ListThemes");
    ASSERT_EQ(themes->count(), 2);
    // Nineteen characters include the space after "для", which is kept and not trimmed.
    EXPECT_EQ(themes->itemText(1), QStringLiteral("Оранжевая тема для "));
    // Exactly one record was appended; the built-in theme is not written to the file.
    EXPECT_EQ(home.read(QStringLiteral("themes")).size(), 156);
    EXPECT_EQ(themes->currentIndex(), 0); // the selection stays

    choose(1);
    control<QPushButton>("btn_SetScheme")->click();
    EXPECT_EQ(ThemeIndex(), 1);
    // Checked apart from ThemeIndex(), because the choice must be stored as well as put in force.
    EXPECT_EQ(ReadThemeIndex(), 1);
    EXPECT_EQ(painted.back().LitDigit, RgbToWinColor(QColor(255, 128, 0).rgb()));
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(ColorShemeTest, AThemeThatCannotBeSavedIsReportedAndNotListed) {
    create();
    pickColour("LB_Common", 0, Qt::blue);
    // A directory with the file's name makes the write fail on any platform, without depending on
    // file permissions.
    ASSERT_TRUE(QDir(home.dir()).mkdir(QStringLiteral("themes")));
    QTimer::singleShot(0, [this] {
        saveTheme->findChild<QLineEdit*>(QStringLiteral("Edit_ThemeName"))->setText(QStringLiteral("X"));
        saveTheme->findChild<QPushButton*>(QStringLiteral("btn_OK"))->click();
    });
    control<QPushButton>("btn_SaveAs")->click();
    EXPECT_EQ(control<QComboBox>("ListThemes")->count(), 1);
    EXPECT_TRUE(control<QPushButton>("btn_SaveAs")->isEnabled()); // may be tried again
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].text.startsWith(QStringLiteral("Тема не сохранена")));
}

TEST_F(ColorShemeTest, DeletingTheThemeInForceAsksAndKeepsItsColours) {
    writeThemes({Named(QStringLiteral("A"), 1), Named(QStringLiteral("B"), 2)});
    ASSERT_TRUE(WriteThemeIndex(2));
    create();
    dialog->show();
    // The recorder answers each message box with this value, so it has to be set before the click.
    messages.answer = QMessageBox::Cancel;
    control<QPushButton>("btn_Delete")->click();
    EXPECT_EQ(control<QComboBox>("ListThemes")->count(), 3);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("Уверены?"));
    EXPECT_EQ(messages.messages[0].caption, QStringLiteral("Предупреждение"));

    messages.answer = QMessageBox::Ok;
    control<QPushButton>("btn_Delete")->click();
    EXPECT_EQ(control<QComboBox>("ListThemes")->count(), 2);
    EXPECT_EQ(control<QComboBox>("ListThemes")->currentIndex(), 0);
    // The deleted theme stays active in memory although its record is gone and the selection has
    // moved to entry 0, so the colours on screen do not change.
    EXPECT_EQ(dialog->Themes().ActiveTheme().name(), QStringLiteral("B"));
    EXPECT_EQ(painted.size(), 1u); // nothing repainted
    // Two records of 156 bytes became one.
    EXPECT_EQ(home.read(QStringLiteral("themes")).size(), 156);
    EXPECT_EQ(ReadThemeIndex(), 0); // "A" stays in the file, but nobody chose it

    // The built-in theme cannot be deleted.
    control<QPushButton>("btn_Delete")->click();
    // Still two, from the cancelled and the confirmed deletion: with entry 0 selected the button
    // does not even ask.
    EXPECT_EQ(messages.messages.size(), 2u);
}

TEST_F(ColorShemeTest, TheColourValueShowsOnlyWhenTheRoleAllows) {
    create();
    // isVisible() is true only when the parents are shown too, so the dialog must be open before
    // the field is judged.
    dialog->show();
    EXPECT_FALSE(control<QLineEdit>("Edit_Color")->isVisible());
    dialog->ShowColorValue(true);
    control<QListWidget>("LB_Indicator")->setCurrentRow(4);
    EXPECT_TRUE(control<QLineEdit>("Edit_Color")->isVisible());
    EXPECT_EQ(control<QLineEdit>("Edit_Color")->text(), QStringLiteral("255"));
}

TEST_F(ColorShemeTest, ARefusedRegistryWriteKeepsTheDialogOpen) {
    create();
    dialog->show();
    // A directory in place of the registry file makes storing the index fail.
    ASSERT_TRUE(QDir(home.dir()).mkdir(QStringLiteral("registry.ini")));
    choose(0);
    control<QPushButton>("btn_SetScheme")->click();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("Failed to set data for 'Theme'"));
    EXPECT_TRUE(dialog->isVisible());
    // Only the paint from creation: after the failed write the theme is neither painted nor the
    // dialog closed.
    EXPECT_EQ(painted.size(), 1u);
}
