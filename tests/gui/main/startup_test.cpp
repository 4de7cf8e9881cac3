/*
 * Starts the program inside the test process, on a temporary home folder, and checks what its
 * windows show and save. A test first writes the settings, language or version files it needs,
 * then calls start(), which builds the windows, shows the main one and lets queued events run.
 * After that it works the controls by object name and reads captions, visibility, the current role
 * and the stored options. Dialogs that run their own event loop are answered by a timer armed
 * beforehand, because the call that opens them does not return until they close. Role changes are
 * followed across several windows, since one role decides what they offer.
 */
#include <optional>
#include <string_view>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QMenu>
#include <QPushButton>
#include <QPointer>
#include <QSettings>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QLineEdit>

#include "core/access/accesssettings.h"
#include "core/access/passwordhash.h"
#include "core/language/language.h"
#include "core/role/userrole.h"
#include "core/settings/settings.h"
#include "core/diagnostics/debugrecord.h"
#include "gui/admin/aboutwindow.h"
#include "gui/admin/comporterrwindow.h"
#include "gui/admin/debugwindow.h"
#include "gui/admin/diagnosticwindow.h"
#include "gui/admin/staterrorsmodel.h"
#include "gui/admin/staterrorswindow.h"
#include "gui/admin/changeuser.h"
#include "gui/admin/fileinfowindow.h"
#include "gui/main/mainwindow.h"
#include "gui/main/messagerecorder.h"
#include "gui/main/appwindows.h"
#include "gui/main/startup.h"
#include "gui/settings/colorshemewindow.h"
#include "gui/settings/optionswindow.h"
#include "gui/settings/selectfewportswindow.h"
#include "qcustomplot.h"
#include "support/temphome.h"
#include "support/control.h"

namespace {

// Stores the hash of a password for a role, which the login dialog needs before that role can be
// entered. Call it before start(). The function returns void because ASSERT_TRUE leaves by a plain
// return; that return ends this helper alone, so the calling test goes on after a failure here.
void provision(std::uint8_t role, std::string_view password) {
    const CExpected<QByteArray> hash =
        HashPassword(std::span<const char>(password.data(), password.size()), InteractiveHashLimits());
    ASSERT_TRUE(hash.has_value());
    WriteRoleHash(role, *hash);
}

// Owns one run of the program per test. Unless a test resets startup itself, the windows still
// exist while TearDown puts the language back, and they are destroyed afterwards with the
// fixture's members.
class StartupTest : public CTempHomeTest {
protected:
    void TearDown() override { ResetActiveLanguage(); }

    // Files the start should read must be in the home folder before this call. emplace() destroys
    // a run that is still held before it builds the new one. The second processEvents() gives work
    // queued during the first a chance to run, so the checks see settled windows. A login dialog
    // asked for on the command line comes up in here, so its answer has to be armed beforehand.
    void start(const QStringList& arguments = {QStringLiteral("momentrix")}) {
        startup.emplace(arguments);
        startup->showMainWindow();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Dereferences the optional, so it may be used only between start() and startup.reset().
    TfrmMain& main() const { return startup->mainWindow(); }

    // Declared before startup, so it is built before the windows and destroyed after them;
    // messages raised while they close still find it.
    MessageRecorder messages;
    std::optional<CStartup> startup;
};

} // namespace

TEST_F(StartupTest, CreatesEveryWindowAndStartsIdleAsOperatorInRussian) {
    // Copied before start(), so that the run finds both languages and the shipped settings when it
    // picks its texts.
    for (const char* shipped : {"rus.lng", "eng.lng", "Settings.INI"})
        home.copyShipped(QString::fromLatin1(shipped));
    start();
    ASSERT_NE(startup->windows().frmMain, nullptr);
    ASSERT_NE(startup->windows().frmAbout, nullptr);
    ASSERT_NE(startup->windows().frmFileInfo, nullptr);
    EXPECT_TRUE(main().isVisible());

    EXPECT_EQ(main().StatusText(0), QStringLiteral("Пользователь : Оператор"));
    EXPECT_FALSE(Control<QMenu>(main(), "menu_MenuAdministration")->menuAction()->isVisible());
    // isVisibleTo() asks whether the panel would show together with the main window, so a panel
    // hidden for the Operator is told apart from one whose window is not up.
    EXPECT_FALSE(Control<QWidget>(main(), "Panel_Admin")->isVisibleTo(&main()));
    EXPECT_FALSE(Control<QWidget>(main(), "Panel_Root")->isVisibleTo(&main()));

    // The Operator's filter box: the two filters, the stored one (100 Hz by default) selected.
    ASSERT_EQ(Control<QComboBox>(main(), "LB_Filter")->count(), 2);
    EXPECT_EQ(Control<QComboBox>(main(), "LB_Filter")->itemText(0), QStringLiteral("100 Гц"));

    // Texts from rus.lng; the caption carries the short version.
    EXPECT_EQ(Control<QMenu>(main(), "menu_MenuFile")->title(), QStringLiteral("&Файл"));
    EXPECT_EQ(Control<QAction>(main(), "menu_OpenFile")->text(), QStringLiteral("Открыть..."));
    EXPECT_TRUE(main().windowTitle().endsWith(QStringLiteral(" v.3.0")));
    EXPECT_EQ(main().windowTitle(), main().AppTitle + QStringLiteral(" v.3.0"));
    EXPECT_EQ(Control<QLabel>(main(), "Title_Moment")->text(), QStringLiteral("Крутящий момент,"));
    // Graph indexes count from 0 and the sensor names from 1: graph(0) is "Sensor 1".
    EXPECT_EQ(main().chart()->graph(0)->name(), QStringLiteral("Sensor 1"));
    // A normal start must not put up a message box.
    EXPECT_TRUE(messages.messages.empty());
}

// No file is copied into the home here, so the expected texts come from the program itself.
TEST_F(StartupTest, WithoutLanguageFileTheBuiltInTextsStand) {
    start();
    EXPECT_EQ(Control<QAction>(main(), "menu_OpenFile")->text(),
              QStringLiteral("Открыть")); // the default, not the design text
    EXPECT_EQ(Control<QAction>(main(), "menu_SetSensorZero")->text(),
              QStringLiteral("Установка 0 датчика... измерения"));
    // The two similar names are easy to mix up: title_Temperature captions the temperature, while
    // Title_Temp captions the rotation speed.
    EXPECT_EQ(Control<QLabel>(main(), "title_Temperature")->text(), QStringLiteral("Температура, °C"));
    EXPECT_EQ(Control<QLabel>(main(), "Title_Temp")->text(), QStringLiteral("Частота вращения,"));
    EXPECT_EQ(Control<QLabel>(main(), "LabelMomentAmount")->text(), QStringLiteral("Н"));
    // Without a language file the tool bar keeps its own tool tips.
    EXPECT_FALSE(Control<QToolButton>(main(), "btn_New")->toolTip().isEmpty());
    EXPECT_FALSE(Control<QDockWidget>(main(), "tb_ControlPanel")->toolTip().isEmpty());
    EXPECT_EQ(Control<QToolButton>(main(), "btn_ZoomIn")->toolTip(),
              QStringLiteral("Крупным планом по горизонтали")); // keep rule
}

// The stored filter number is not a list index. Number 3 is "Нет", which stands at index 2 of the
// full list and is absent from the Operator's list of two, so the box has to look the entry up
// instead of using the number as a position.
TEST_F(StartupTest, TheFilterBoxAlwaysShowsTheFilterInForce) {
    home.write(QStringLiteral("Settings.INI"), "[Options]\r\nTYPE_FILTER=3\r\n");
    start();
    ASSERT_EQ(ProgramOptions().TypeFilter, 3);
    // The Operator's short list lacks "Нет": no entry is chosen, the box names the filter all the same.
    ASSERT_EQ(Control<QComboBox>(main(), "LB_Filter")->count(), 2);
    // Index -1 means that nothing is chosen; a combo box then shows its placeholder text, which is
    // how the filter in force stays readable.
    EXPECT_EQ(Control<QComboBox>(main(), "LB_Filter")->currentIndex(), -1);
    EXPECT_EQ(Control<QComboBox>(main(), "LB_Filter")->placeholderText(), QStringLiteral("Нет"));
    // The role raised after the start: the full list, with the filter in force selected.
    startup->windows().frmChangeUser->SetUserRole(Administrator, false);
    // The longer list has to be filled in without the refill counting as a user's choice;
    // otherwise the stored 3 would be overwritten, which the check on TypeFilter below would
    // catch.
    ASSERT_EQ(Control<QComboBox>(main(), "LB_Filter")->count(), 3);
    EXPECT_EQ(Control<QComboBox>(main(), "LB_Filter")->currentText(), QStringLiteral("Нет"));
    EXPECT_EQ(ProgramOptions().TypeFilter, 3); // showing it changed nothing
    // And down again.
    startup->windows().frmChangeUser->SetUserRole(Operator, false);
    EXPECT_EQ(Control<QComboBox>(main(), "LB_Filter")->currentIndex(), -1);
    EXPECT_EQ(Control<QComboBox>(main(), "LB_Filter")->placeholderText(), QStringLiteral("Нет"));
    // A filter the short list has stays selected through the role changes.
    Control<QComboBox>(main(), "LB_Filter")->setCurrentIndex(1);
    // The handler is called directly after the index is set, so the check does not hang on which
    // signal reaches it. Entry 1 is "1000 Гц" and is stored as filter 1.
    main().LB_FilterChange();
    ASSERT_EQ(ProgramOptions().TypeFilter, 1);
    startup->windows().frmChangeUser->SetUserRole(Developer, false);
    EXPECT_EQ(Control<QComboBox>(main(), "LB_Filter")->currentText(), QStringLiteral("1000 Гц"));
    startup->windows().frmChangeUser->SetUserRole(Operator, false);
}

// The settings file starts with two of the eight keys. After closing, all eight must be there: the
// port given in the file is kept, and missing keys are filled with defaults.
TEST_F(StartupTest, ClosingSavesPlacementAndAllEightSetupKeys) {
    home.write(QStringLiteral("Settings.INI"), "[Setup]\r\nPORT1=7\r\nTITLE2=Стенд\r\n");
    start();
    // The file names sensor 2 "Стенд", yet the chart still carries the default name at this point.
    EXPECT_EQ(main().chart()->graph(1)->name(), QStringLiteral("Sensor 2")); // loaded after the first reset
    EXPECT_TRUE(main().close());
    // Taken while the window still exists, because main() cannot be called once startup is reset.
    // A QPointer turns null when its object is destroyed, which the last check relies on.
    const QPointer<TfrmMain> closed(&main());
    startup.reset();

    // Opened only after the run is gone, so the test reads what was finally written and shares the
    // file with no running window.
    QSettings settings(home.file(QStringLiteral("Settings.INI")), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Setup"));
    QStringList keys = settings.childKeys();
    // Sorted, so that the comparison does not depend on the order in which QSettings lists the
    // keys.
    keys.sort();
    EXPECT_EQ(keys,
              (QStringList{"PORT1", "PORT2", "PORT3", "PORT4", "TITLE1", "TITLE2", "TITLE3", "TITLE4"}));
    // PORT1 keeps the 7 from the file. PORT4 was not in it and gets its default, the slot's own
    // number 4.
    EXPECT_EQ(settings.value(QStringLiteral("PORT1")).toInt(), 7);
    EXPECT_EQ(settings.value(QStringLiteral("PORT4")).toInt(), 4);
    EXPECT_EQ(settings.value(QStringLiteral("TITLE4")).toString(), QStringLiteral("Sensor 4"));

    // The window placement is kept apart from Settings.INI, in a second ini-format file with its
    // keys at the top level.
    QSettings registry(home.registryPath(), QSettings::IniFormat);
    EXPECT_EQ(registry.value(QStringLiteral("WindowState")).toInt(), 0);
    EXPECT_EQ(registry.value(QStringLiteral("Width")).toInt(), 790);
    EXPECT_TRUE(closed.isNull()); // the windows went with the start-up
}

// Both language files are present, so lang_ID=0 in the settings decides for English. The first
// test of this file covers the Russian start with the shipped settings.
TEST_F(StartupTest, TheShippedSetupStartsInRussianAndLanguageNumberZeroInEnglish) {
    for (const char* shipped : {"rus.lng", "eng.lng"})
        home.copyShipped(QString::fromLatin1(shipped));
    home.write(QStringLiteral("Settings.INI"), "[Common]\r\nlang_ID=0\r\n");
    start();
    EXPECT_EQ(Control<QMenu>(main(), "menu_MenuFile")->title(), QStringLiteral("&File"));
    EXPECT_EQ(main().windowTitle(), QStringLiteral("Torque Sensor v.3.0"));
}

// Runs three complete starts with -admin: the right password, a wrong one, and the dialog closed
// without a try. Only the first may end as Administrator; the other two fall back to Operator.
TEST_F(StartupTest, APasswordRoleOnTheCommandLineIsEnteredOnlyWithItsPassword) {
    // Done once before the loop: the home folder, and the hash with it, outlives the three starts.
    provision(Administrator, "2222");
    const struct {
        const char* password; // nullptr: the dialog is closed
        std::uint8_t role;
    } cases[] = {{"2222", Administrator}, {"2221", Operator}, {nullptr, Operator}};
    for (const auto& c : cases) {
        // The recorder belongs to the fixture and would otherwise carry messages over from the
        // previous case.
        messages.messages.clear();
        QString nameShown;
        bool passwordEmpty = false;
        // Answers the login dialog once it is on screen: one try, then it is closed if still open.
        QTimer answer;
        // A repeating look, because the dialog appears at some point inside start(), and a single
        // shot could fire before it is there.
        answer.setInterval(10);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            // An early tick may find no dialog yet, or one not shown; it returns and the next tick
            // looks again.
            TfrmChangeUser* login = startup->windows().frmChangeUser;
            if (!login || !login->isVisible())
                return;
            // Stopped before the clicks, so a tick that arrives while they are handled cannot
            // answer a second time.
            answer.stop();
            // Copied out while the dialog is open, as the checks run after start() has returned
            // and the dialog has been dealt with.
            nameShown = login->LB_UserName->currentText();
            passwordEmpty = login->Edit_Password->text().isEmpty();
            if (c.password) {
                login->Edit_Password->setText(QString::fromLatin1(c.password));
                login->btn_Apply->click();
            }
            // The right password makes the dialog close itself. After "2221", or with no try at
            // all, it is still open and would keep start() from returning.
            if (login->isVisible())
                login->btn_Close->click();
        });
        answer.start();
        start({QStringLiteral("momentrix"), QStringLiteral("-admin")});
        // CommandLineRole holds the role that was asked for and is Administrator in all three
        // cases; CurrentUserRole() holds the one granted.
        EXPECT_EQ(main().CommandLineRole, Administrator);
        EXPECT_EQ(nameShown, QStringLiteral("Администратор"));
        EXPECT_TRUE(passwordEmpty);
        EXPECT_EQ(CurrentUserRole(), c.role) << (c.password ? c.password : "closed");
        EXPECT_EQ(Control<QMenu>(main(), "menu_MenuAdministration")->menuAction()->isVisible(),
                  c.role == Administrator);
        // Ends this run while the answering timer and the variables its lambda refers to still
        // exist.
        startup.reset();
    }
}

// No timer is armed here: the Operator needs no password, so start() has to return without a
// dialog to answer.
TEST_F(StartupTest, UserOnTheCommandLineNeedsNoDialog) {
    start({QStringLiteral("momentrix"), QStringLiteral("-user")});
    EXPECT_EQ(CurrentUserRole(), Operator);
    EXPECT_FALSE(startup->windows().frmChangeUser->isVisible());
    EXPECT_EQ(main().StatusText(0), QStringLiteral("Пользователь : Оператор"));
}

TEST_F(StartupTest, TheAdministrationItemOpensTheLoginDialog) {
    start();
    bool shown = false;
    // Armed before the trigger, which does not return until the dialog closes; the shot fires in
    // the dialog's own event loop. Closing without a password leaves the role at Operator.
    QTimer::singleShot(0, [&] {
        shown = startup->windows().frmChangeUser->isVisible();
        startup->windows().frmChangeUser->btn_Close->click();
    });
    Control<QAction>(main(), "menu_Administration")->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(CurrentUserRole(), Operator);
}

// The About window shows the whole text of version.txt, while the main caption carries the short
// form. The trigger returns with the window still open, so it can be inspected directly.
TEST_F(StartupTest, AboutCommandShowsTheApplicationTitleAndVersion) {
    home.write(QStringLiteral("version.txt"), "3.0.0.50");
    start();
    Control<QAction>(main(), "menu_AboutProgram")->trigger();
    TfrmAbout* about = startup->windows().frmAbout;
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->Label_ProgramTitle->text(), main().AppTitle);
    EXPECT_EQ(about->Label_Version->text(), QStringLiteral("3.0.0.50"));
}

// Takes the roles from the fewest rights to the most and checks the handlers themselves, not just
// whether their buttons are hidden.
TEST_F(StartupTest, TheDiagnosticsWindowsExistAndTheirCommandsOpenThem) {
    start();
    const SAppWindows& w = startup->windows();
    ASSERT_NE(w.frmComPortErr, nullptr);
    ASSERT_NE(w.frmStatErrors, nullptr);
    ASSERT_NE(w.frmDebug, nullptr);
    ASSERT_NE(w.frmDiagnostic, nullptr);
    EXPECT_FALSE(w.frmDiagnostic->isVisible());

    // The Operator reaches neither, whatever triggers the commands.
    Control<QAction>(main(), "menu_PortState")->trigger();
    // Called past its button, which is hidden for the Operator, so the refusal must come from the
    // handler.
    main().SpeedButton4Click();
    EXPECT_FALSE(w.frmDiagnostic->isVisible());
    EXPECT_FALSE(w.frmDebug->isVisible());
    // The Administrator has the diagnostics but not the debug window.
    SetCurrentUserRole(Administrator);
    Control<QAction>(main(), "menu_PortState")->trigger();
    main().SpeedButton4Click();
    EXPECT_TRUE(w.frmDiagnostic->isVisible());
    EXPECT_FALSE(w.frmDebug->isVisible());
    // Hidden again, so that finding it visible in the Developer's part proves a fresh opening.
    w.frmDiagnostic->hide();

    // The Developer's rights show the menu item and the "Debug" button.
    SetCurrentUserRole(Developer);
    // The role alone is not enough for this part: the item and the button have to be on show
    // before their visibility is checked and the button is clicked with the mouse.
    main().ApplyRoleControls(Developer);
    EXPECT_TRUE(Control<QAction>(main(), "menu_PortState")->isVisible());
    EXPECT_TRUE(Control<QWidget>(main(), "Panel_Root")->isVisibleTo(&main()));

    // Slots count from 0 and captions from 1, so slot 2 is titled "ДАТЧИК 3".
    w.frmDiagnostic->SelectSlot(2);
    Control<QAction>(main(), "menu_PortState")->trigger();
    EXPECT_TRUE(w.frmDiagnostic->isVisible());
    EXPECT_EQ(w.frmDiagnostic->windowTitle(), QStringLiteral("Диагностика - [ДАТЧИК 3]"));
    QTest::mouseClick(Control<QToolButton>(main(), "SpeedButton4"), Qt::LeftButton);
    EXPECT_TRUE(w.frmDebug->isVisible());
    EXPECT_TRUE(main().isEnabled()); // neither blocks the main window

    // "Статистика ошибок": debug.dat of the program folder, shown modally.
    home.write(QStringLiteral("debug.dat"), SDebugRecord{}.encode() + SDebugRecord{}.encode());
    // The load keeps the event loop running, so the window is closed once it is really modal.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (w.frmStatErrors->isVisible() && QApplication::activeModalWidget() == w.frmStatErrors)
            w.frmStatErrors->reject();
    });
    // Started before the click, because the click returns only after the statistics window has
    // been closed. Two encoded records in debug.dat give two rows in its model.
    closer.start(10);
    QTest::mouseClick(w.frmDebug->findChild<QToolButton*>(QStringLiteral("SpeedButton2")), Qt::LeftButton);
    EXPECT_EQ(w.frmStatErrors->model().rowCount(), 2);
    // The role is set through a free function and not through this run, so it is put back for the
    // tests that follow.
    SetCurrentUserRole(Operator);
}

TEST_F(StartupTest, TheSecondErrorsButtonOfThePortSetupShowsSlotTwoUsableAboveTheDialog) {
    start();
    const SAppWindows& w = startup->windows();
    SetCurrentUserRole(Administrator);
    bool checked = false;
    // Queued before exec(), so it runs inside the dialog's own loop. With the dialog as context
    // object the shot is dropped if the dialog is gone.
    QTimer::singleShot(0, w.frmSelectFewPorts, [&] {
        // The button's number counts from 0: Btn_Errors1 opens slot 1, captioned "ДАТЧИК 2".
        w.frmSelectFewPorts->findChild<QPushButton*>(QStringLiteral("Btn_Errors1"))->click();
        EXPECT_TRUE(w.frmDiagnostic->isVisible());
        EXPECT_EQ(w.frmDiagnostic->windowTitle(), QStringLiteral("Диагностика - [ДАТЧИК 2]"));
        // Owned by the modal dialog, so that dialog does not block it; nor its "Подробнее >>".
        EXPECT_EQ(w.frmDiagnostic->parentWidget(), w.frmSelectFewPorts);
        w.frmDiagnostic->findChild<QPushButton*>(QStringLiteral("Btn_Details"))->click();
        EXPECT_TRUE(w.frmComPortErr->isVisible());
        EXPECT_EQ(w.frmComPortErr->parentWidget(), w.frmSelectFewPorts);
        // Shows that the lambda ran to its end; without the flag, its checks could be skipped
        // unnoticed.
        checked = true;
        w.frmSelectFewPorts->reject();
    });
    w.frmSelectFewPorts->exec();
    EXPECT_TRUE(checked);
    EXPECT_TRUE(w.frmDiagnostic->isVisible()); // it stays after the dialog closed
    SetCurrentUserRole(Operator);
}

// Walks one table of roles through the colour, port, options and main windows. It begins and ends
// with the Operator, so the way back down is checked as well as the way up.
TEST_F(StartupTest, TheRightsTableOverEveryWindow) {
    start();
    TfrmChangeUser* login = startup->windows().frmChangeUser;
    // The windows tested are not opened here, so the helper asks whether a control would show with
    // its window. A missing control is reported and counts as not shown, without being
    // dereferenced.
    auto shown = [](QWidget* window, const char* name) {
        auto* control = window->findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control && control->isVisibleTo(window);
    };
    auto entries = [](const QComboBox* box) {
        QStringList list;
        for (int i = 0; i < box->count(); ++i)
            list << box->itemText(i);
        return list;
    };
    const QStringList shortList{"100 Гц", "1000 Гц"};
    const QStringList fullList{"100 Гц", "1000 Гц", "Нет"};
    const struct {
        std::uint8_t role;
        bool colorNumber, errorButtons;
        QStringList filters;
    } cases[] = {
        {Operator, false, false, shortList},
        {Developer, true, true, fullList},
        {Administrator, false, true, fullList},
        {Operator, false, false, shortList},
    };
    QWidget* colours = startup->windows().frmColorSheme;
    QWidget* ports = startup->windows().frmSelectFewPorts;
    QWidget* options = startup->windows().frmOptions;
    // -1 means not measured yet; the first row, the Operator's, supplies the width the later rows
    // are compared with.
    int operatorWidth = -1;
    for (const auto& c : cases) {
        // The first row is the role the start left behind, so it tests the windows as they were
        // built, without a role change.
        if (c.role != CurrentUserRole())
            login->SetUserRole(c.role, false);
        // The role is an 8-bit number, which a stream would print as a character; int() makes the
        // failure text readable.
        EXPECT_EQ(shown(colours, "Edit_Color"), c.colorNumber) << int(c.role);
        EXPECT_EQ(shown(ports, "Panel_Errors"), c.errorButtons) << int(c.role);
        // The Operator's dialog is 100 pixels narrower.
        if (c.role == Operator && operatorWidth < 0)
            operatorWidth = ports->width();
        // With an Operator width of W, the Developer and the Administrator must get W + 100, and
        // the last row exactly W again, so repeated changes may not add up.
        EXPECT_EQ(ports->width(), operatorWidth + (c.errorButtons ? 100 : 0)) << int(c.role);
        // Both filter boxes in step.
        EXPECT_EQ(entries(options->findChild<QComboBox*>(QStringLiteral("ComboBoxTypeFilter"))), c.filters)
            << int(c.role);
        EXPECT_EQ(entries(Control<QComboBox>(main(), "LB_Filter")), c.filters) << int(c.role);
    }
}
