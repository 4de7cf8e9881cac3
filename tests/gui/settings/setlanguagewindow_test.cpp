// The language dialog as the main window's menu item "Выбор языка" opens it, in the whole program.
#include <optional>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include "core/language/language.h"
#include "core/platform/cp1251.h"
#include "core/settings/settings.h"
#include "gui/main/mainwindow.h"
#include "gui/main/messagerecorder.h"
#include "gui/main/appwindows.h"
#include "gui/main/startup.h"
#include "gui/settings/setlanguagewindow.h"
#include "support/temphome.h"
#include "support/control.h"

namespace {

// Runs the real program on a temporary home. Language files, and Settings.INI where a test needs
// it, are written before start(); the menu action then opens the dialog, and results are read from
// the widgets, the stored number and the path of the active language.
class SetLanguageTest : public CTempHomeTest {
protected:
    // The program ends before the language is reset, so no window is left to be affected. Without
    // the reset the next test would begin in the language chosen here.
    void TearDown() override {
        startup.reset();
        ResetActiveLanguage();
    }

    // Language files are read as Windows code page 1251; written in another encoding, the Cyrillic
    // names and menu texts would not compare equal.
    void writeLanguage(const QString& name, const QString& text) { home.write(name, ToCp1251(text)); }

    void start() {
        // Only a program name is passed, so the start depends on nothing but the files in the
        // home. emplace() ends a program still held before it builds the new one.
        startup.emplace(QStringList{QStringLiteral("momentrix")});
        startup->showMainWindow();
        QCoreApplication::processEvents();
    }

    TfrmMain& main() const { return startup->mainWindow(); }
    // Valid only between start() and the reset of startup, as are main() and the helpers built on
    // both.
    TfrmSetLanguage& dialog() const { return *startup->windows().frmSetLanguage; }
    template <class T>
    T* child(const char* name) const {
        T* found = dialog().findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QListWidget* languages() const { return child<QListWidget>("LB_Languages"); }
    // Runs parallel to languages(): the same row in both lists stands for the same file.
    QListWidget* numbers() const { return child<QListWidget>("LB_ID"); }

    // Opens the dialog from the menu, runs the steps while it is up, then closes it.
    void withDialog(const std::function<void()>& steps) {
        // trigger() does not return until the dialog closes, so the steps are queued first and run
        // while it is open. A failed ASSERT inside steps leaves only steps; btn_Close is still
        // pressed and the test cannot hang on an open dialog.
        QTimer::singleShot(0, [this, steps] {
            steps();
            QTest::mouseClick(child<QPushButton>("btn_Close"), Qt::LeftButton);
        });
        Control<QAction>(main(), "menu_SelectLanguage")->trigger();
    }

    // The file name is kept in the item's tool tip and is the one unique key: two files may share
    // a number. An unknown file is recorded as a failure and gives -1.
    int rowOf(const QString& file) const {
        for (int row = 0; row < languages()->count(); ++row)
            if (languages()->item(row)->toolTip() == file)
                return row;
        ADD_FAILURE() << file.toStdString();
        return -1;
    }

    void apply(const QString& file) {
        languages()->setCurrentRow(rowOf(file));
        QTest::mouseClick(child<QPushButton>("btn_Apply"), Qt::LeftButton);
    }

    // Opens the file anew on each call, so it reports what is stored and not what the program
    // remembers. A missing file or key gives an empty string.
    QString storedLangId() const {
        return QSettings(home.file(QStringLiteral("Settings.INI")), QSettings::IniFormat)
            .value(QStringLiteral("Common/lang_ID"))
            .toString();
    }

    // Comes before startup so that it is in place before the program is built and still there when
    // it ends.
    MessageRecorder messages;
    std::optional<CStartup> startup;
};

} // namespace

TEST_F(SetLanguageTest, ListsEveryReadableLanguageFileWithItsNameNumberAndFileNothingSelected) {
    writeLanguage(QStringLiteral("eng.lng"), QStringLiteral("[Common]\r\nlanguage=English\r\nlang_ID=0\r\n"));
    // Section and keys are in a different case from eng.lng, which must make no difference.
    writeLanguage(QStringLiteral("rus.lng"), QStringLiteral("[common]\r\nLANGUAGE=Русский\r\nlang_id=1\r\n"));
    // "zwei" is not a number; the file is still listed, with -1 in its place.
    writeLanguage(QStringLiteral("deu.lng"),
                  QStringLiteral("[Common]\r\nlanguage=Deutsch\r\nlang_ID=zwei\r\n"));
    // Neither a file without a language name nor a folder makes a (blank) entry.
    writeLanguage(QStringLiteral("none.lng"), QStringLiteral("[Menu]\r\ncm_Exit=Quit\r\n"));
    writeLanguage(QStringLiteral("blank.lng"), QStringLiteral("[Common]\r\nlanguage=\r\nlang_ID=4\r\n"));
    // A folder whose name ends like a language file, and below it a text file with proper contents
    // but the wrong ending. The count of three rules both out.
    ASSERT_TRUE(QDir(home.dir()).mkdir(QStringLiteral("folder.lng")));
    home.write(QStringLiteral("notes.txt"), "[Common]\r\nlanguage=Notes\r\n");
    start(); // lang_ID 0: eng.lng is in force
    withDialog([this] {
        // Both counts are asserted before any row is read, because item() returns null for a row
        // that does not exist.
        ASSERT_EQ(languages()->count(), 3);
        ASSERT_EQ(numbers()->count(), 3);
        EXPECT_FALSE(numbers()->isVisible());
        EXPECT_TRUE(languages()->selectedItems().isEmpty());
        struct Entry {
            const char* file;
            QString name;
            const char* number;
            bool bold;
        };
        // Rows are looked up by file, so the table does not fix the order of the list. Bold marks
        // the language in force: no settings were written, which means number 0 and eng.lng.
        const Entry entries[] = {
            {"deu.lng", QStringLiteral("Deutsch"), "-1", false},
            {"eng.lng", QStringLiteral("English"), "0", true},
            {"rus.lng", QStringLiteral("Русский"), "1", false},
        };
        for (const Entry& e : entries) {
            const int row = rowOf(QString::fromLatin1(e.file));
            ASSERT_GE(row, 0);
            EXPECT_EQ(languages()->item(row)->text(), e.name) << e.file;
            EXPECT_EQ(numbers()->item(row)->text(), QString::fromLatin1(e.number)) << e.file;
            EXPECT_EQ(languages()->item(row)->font().bold(), e.bold) << e.file;
        }
        for (int row = 0; row < languages()->count(); ++row)
            for (const char* left : {"none.lng", "blank.lng", "folder.lng"})
                EXPECT_NE(languages()->item(row)->toolTip(), QString::fromLatin1(left));
    });
}

TEST_F(SetLanguageTest, ApplyWithoutAChoiceDoesNothing) {
    writeLanguage(QStringLiteral("rus.lng"), QStringLiteral("[Common]\r\nlanguage=Русский\r\nlang_ID=1\r\n"));
    start();
    withDialog([this] {
        QTest::mouseClick(child<QPushButton>("btn_Apply"), Qt::LeftButton);
        EXPECT_TRUE(dialog().isVisible());
    });
    // This test writes no eng.lng; the path follows from number 0 alone.
    EXPECT_EQ(ActiveLanguagePath(), home.file(QStringLiteral("eng.lng")));
    // Checked while the program is still running, because the end of the port setup window writes
    // settings of its own.
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("Settings.INI"))));
}

TEST_F(SetLanguageTest, ApplyChangesTheInterfaceAtOnceStoresTheNumberAndKeepsTheDialogOpen) {
    writeLanguage(QStringLiteral("eng.lng"),
                  QStringLiteral("[Common]\r\nlanguage=English\r\nlang_ID=0\r\n[Menu]\r\ncm_Exit=Quit\r\n"
                                 "cm_SelectLanguage=Language\r\n[Titles]\r\ntt_Apply=&Apply\r\n"
                                 "tt_Close=&Close\r\ntt_ChangeLanguage=Change language\r\n"));
    // Has no texts besides its name, so the Russian title and label expected after the start are
    // the program's built-in ones.
    writeLanguage(QStringLiteral("rus.lng"), QStringLiteral("[Common]\r\nlanguage=Русский\r\nlang_ID=1\r\n"));
    home.write(QStringLiteral("Settings.INI"), "[Common]\r\nlang_ID=1\r\n");
    start();
    EXPECT_EQ(dialog().windowTitle(), QStringLiteral("Язык"));
    EXPECT_EQ(child<QLabel>("title_ChangeLanguage")->text(), QStringLiteral("Изменить язык:"));
    withDialog([this] {
        apply(QStringLiteral("eng.lng"));
        EXPECT_TRUE(dialog().isVisible());
        EXPECT_EQ(Control<QAction>(main(), "menu_Exit")->text(), QStringLiteral("Quit"));
        // The dialog's own texts, and the mark of the language in force.
        EXPECT_EQ(dialog().windowTitle(), QStringLiteral("Language"));
        EXPECT_EQ(child<QPushButton>("btn_Apply")->text(), QStringLiteral("&Apply"));
        EXPECT_EQ(child<QPushButton>("btn_Close")->text(), QStringLiteral("&Close"));
        // The label adds " :" to the text of tt_ChangeLanguage; the built-in Russian text has its
        // colon without a space.
        EXPECT_EQ(child<QLabel>("title_ChangeLanguage")->text(), QStringLiteral("Change language :"));
        EXPECT_TRUE(languages()->item(rowOf(QStringLiteral("eng.lng")))->font().bold());
        EXPECT_FALSE(languages()->item(rowOf(QStringLiteral("rus.lng")))->font().bold());
    });
    EXPECT_EQ(storedLangId(), QStringLiteral("0"));
    EXPECT_FALSE(dialog().isVisible());

    // The next start keeps the choice.
    startup.reset();
    ResetActiveLanguage();
    start();
    EXPECT_EQ(Control<QAction>(main(), "menu_Exit")->text(), QStringLiteral("Quit"));
}

TEST_F(SetLanguageTest, ApplyTwiceWritesTheSameNumberTwice) {
    writeLanguage(QStringLiteral("rus.lng"), QStringLiteral("[Common]\r\nlanguage=Русский\r\nlang_ID=1\r\n"));
    start();
    withDialog([this] {
        apply(QStringLiteral("rus.lng"));
        EXPECT_EQ(storedLangId(), QStringLiteral("1"));
        // Gone before the second press: only a second write brings it back.
        ASSERT_TRUE(QFile::remove(home.file(QStringLiteral("Settings.INI"))));
        apply(QStringLiteral("rus.lng"));
        EXPECT_EQ(storedLangId(), QStringLiteral("1"));
    });
    EXPECT_EQ(ActiveLanguagePath(), home.file(QStringLiteral("rus.lng")));
    // Writing to a settings file that has vanished is no error: it is created again without a
    // message.
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(SetLanguageTest, TheFileANumberSelectsIsApplied) {
    // Two files with number 1 both apply rus.lng; a file without a number applies eng.lng and -1 is
    // stored.
    writeLanguage(
        QStringLiteral("rus.lng"),
        QStringLiteral("[Common]\r\nlanguage=Русский\r\nlang_ID=1\r\n[Menu]\r\ncm_Exit=Выход!\r\n"));
    writeLanguage(
        QStringLiteral("ukr.lng"),
        QStringLiteral("[Common]\r\nlanguage=Українська\r\nlang_ID=1\r\n[Menu]\r\ncm_Exit=Вихід\r\n"));
    // Without a language name this file gets no entry in the list, yet it can still be applied as
    // the file that is used for -1.
    writeLanguage(QStringLiteral("eng.lng"), QStringLiteral("[Menu]\r\ncm_Exit=Quit\r\n"));
    writeLanguage(QStringLiteral("xx.lng"),
                  QStringLiteral("[Common]\r\nlanguage=Xx\r\n[Menu]\r\ncm_Exit=Xx\r\n"));
    start();
    struct Case {
        const char* file;
        const char* stored;
        QString exit;
        const char* applied;
    };
    // The order matters: xx.lng switches the menu to "Quit" in between, so the last case has to
    // bring "Выход!" back and cannot pass on what the first one left. For ukr.lng the path is:
    // row, number 1, rus.lng, hence the Russian text and not "Вихід".
    const Case cases[] = {
        {"ukr.lng", "1", QStringLiteral("Выход!"), "rus.lng"},
        {"xx.lng", "-1", QStringLiteral("Quit"), "eng.lng"},
        {"rus.lng", "1", QStringLiteral("Выход!"), "rus.lng"},
    };
    // Capturing by reference is fine here because withDialog returns only after the steps have
    // run, while cases is still alive.
    withDialog([&] {
        for (const Case& c : cases) {
            apply(QString::fromLatin1(c.file));
            EXPECT_EQ(storedLangId(), QString::fromLatin1(c.stored)) << c.file;
            EXPECT_EQ(Control<QAction>(main(), "menu_Exit")->text(), c.exit) << c.file;
            EXPECT_EQ(ActiveLanguagePath(), home.file(QString::fromLatin1(c.applied))) << c.file;
        }
    });
}

TEST_F(SetLanguageTest, ASettingsFileThatCannotBeWrittenIsReportedAfterTheLanguageChanged) {
    writeLanguage(QStringLiteral("rus.lng"),
                  QStringLiteral("[Common]\r\nlanguage=Русский\r\nlang_ID=1\r\n[Menu]\r\ncm_Exit=Выйти\r\n"));
    // Settings.INI is a folder: nothing can be written there.
    ASSERT_TRUE(QDir(home.dir()).mkdir(QStringLiteral("Settings.INI")));
    start();
    withDialog([this] {
        // The language takes effect although its number cannot be stored: the menu changes, and
        // one message names the file.
        apply(QStringLiteral("rus.lng"));
        EXPECT_EQ(Control<QAction>(main(), "menu_Exit")->text(), QStringLiteral("Выйти"));
        // Asserted, not just expected, since the next line reads element 0.
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_TRUE(messages.messages[0].text.contains(QStringLiteral("Settings.INI")));
    });
    EXPECT_EQ(ActiveLanguagePath(), home.file(QStringLiteral("rus.lng")));
}
