/*
 * Logs roles in through the dialog over a real main window and checks both ends: what the dialog
 * accepts, and what the main window then shows or hides. Every test starts with the dialog built
 * on that window and with password hashes stored for the Developer and the Administrator. A test
 * then types or picks a name, presses a button or Enter, and reads the outcome from
 * CurrentUserRole(), the status bar, the controls and the recorded messages. Tests about the
 * effects of a role call SetUserRole directly and so pass by the password check. The active
 * language outlives a single fixture, so it is reset after each test.
 */
#include <memory>
#include <string_view>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/access/accesssettings.h"
#include "core/access/passwordhash.h"
#include "core/language/language.h"
#include "core/role/userrole.h"
#include "gui/admin/changeuser.h"
#include "gui/main/appwindows.h"
#include "gui/main/mainwindow.h"
#include "gui/main/messagerecorder.h"
#include "support/temphome.h"
#include "support/control.h"

namespace {

// Hashes made with the interactive limits, so the suite stays quick.
void provision(std::uint8_t role, std::string_view password) {
    // The length goes along explicitly, because a string_view need not end with a zero character.
    const CExpected<QByteArray> hash =
        HashPassword(std::span<const char>(password.data(), password.size()), InteractiveHashLimits());
    // A failed assertion leaves only this helper, before *hash is read; SetUp itself goes on to
    // its next line.
    ASSERT_TRUE(hash.has_value());
    WriteRoleHash(role, *hash);
}

// Members are built in the order of declaration, so windows has to stay above roleTargets, whose
// initializer uses it. The windows themselves are created in SetUp, not here.
class ChangeUserTest : public CTempHomeTest {
protected:
    // The order matters. frmMain is filled in before the dialog exists, because creating the
    // dialog already applies the Operator to the main window. The hashes can come last, since that
    // first role is taken without a password.
    void SetUp() override {
        main = std::make_unique<TfrmMain>();
        main->show();
        windows.frmMain = main.get();
        login = new TfrmChangeUser(main.get(), roleTargets);
        QCoreApplication::processEvents();
        provision(Developer, "1111");
        provision(Administrator, "2222");
    }
    // The dialog is a raw pointer and goes before the window it was built on. A Qt parent deletes
    // the children it still has, so with the order reversed the dialog would be freed twice.
    void TearDown() override {
        delete login;
        main.reset();
        ResetActiveLanguage();
    }

    // Sets the text of the box without choosing a list entry, so even a name that is not in the
    // list can be given. The click handler has finished, password check included, when mouseClick
    // returns, which is why callers assert right after this call. The dialog need not be shown.
    void enter(const QString& name, const QString& password) {
        login->LB_UserName->setEditText(name);
        login->Edit_Password->setText(password);
        QTest::mouseClick(login->btn_Apply, Qt::LeftButton);
    }

    // Asks the menu's action, because a QMenu is a popup and counts as hidden until it is opened,
    // even when its title stands in the menu bar.
    bool adminMenuShown() const {
        return Control<QMenu>(*main, "menu_MenuAdministration")->menuAction()->isVisible();
    }

    // Tests that make several attempts clear this list between them, so that a size of 1 speaks of
    // the latest attempt alone.
    MessageRecorder messages;
    std::unique_ptr<TfrmMain> main;
    SAppWindows windows; // the main window alone
    CAppRoleTargets roleTargets{windows};
    TfrmChangeUser* login = nullptr;
};

} // namespace

// Nothing happens here beyond SetUp, so these are the effects of construction alone. The Developer
// is absent from the list and can only be typed in.
TEST_F(ChangeUserTest, CreationAppliesTheOperatorSilently) {
    EXPECT_EQ(CurrentUserRole(), Operator);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(main->StatusText(0), QStringLiteral("Пользователь : Оператор"));
    ASSERT_EQ(login->LB_UserName->count(), 2);
    EXPECT_EQ(login->LB_UserName->itemText(0), QStringLiteral("Оператор"));
    EXPECT_EQ(login->LB_UserName->itemText(1), QStringLiteral("Администратор"));
    EXPECT_EQ(login->LB_UserName->currentIndex(), 0);
    EXPECT_EQ(login->Edit_Password->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(adminMenuShown());
}

TEST_F(ChangeUserTest, TheTypedDeveloperNameWithItsPasswordEntersTheDeveloper) {
    enter(QStringLiteral("Разработчик"), QStringLiteral("1111"));
    EXPECT_EQ(CurrentUserRole(), Developer);
    EXPECT_EQ(login->result(), QDialog::Accepted);
    EXPECT_TRUE(login->Edit_Password->text().isEmpty());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("Добро пожаловать, Разработчик"));
    EXPECT_EQ(messages.messages[0].caption, QStringLiteral("Вход"));
    EXPECT_EQ(main->StatusText(0), QStringLiteral("Пользователь : Разработчик"));
    EXPECT_TRUE(adminMenuShown());
    // isVisibleTo tells whether the panel would show once the main window does, so the answer does
    // not hang on the state of the window itself.
    EXPECT_TRUE(Control<QWidget>(*main, "Panel_Root")->isVisibleTo(main.get()));
    // The list still holds only the Operator and the Administrator.
    EXPECT_EQ(login->LB_UserName->count(), 2);
}

TEST_F(ChangeUserTest, TheAdministratorFromTheListWithItsPassword) {
    // Picks by index, the other way in besides the typed text that enter() uses. Entry 1 is the
    // Administrator.
    login->LB_UserName->setCurrentIndex(1);
    login->Edit_Password->setText(QStringLiteral("2222"));
    QTest::mouseClick(login->btn_Apply, Qt::LeftButton);
    EXPECT_EQ(CurrentUserRole(), Administrator);
    EXPECT_TRUE(adminMenuShown());
    // This panel tells the two higher roles apart: both see the administration menu, but only the
    // Developer sees Panel_Root.
    EXPECT_FALSE(Control<QWidget>(*main, "Panel_Root")->isVisibleTo(main.get()));
    EXPECT_EQ(main->StatusText(0), QStringLiteral("Пользователь : Администратор"));
}

TEST_F(ChangeUserTest, AWrongPasswordKeepsTheDialogOpenTheFieldEmptyAndTheRole) {
    login->show();
    QCoreApplication::processEvents();
    // Four ways to be wrong: the last digit off by one, nothing at all, the password of another
    // role, and the right password with one digit too many.
    for (const char* wrong : {"2221", "", "1111", "22222"}) {
        messages.messages.clear();
        enter(QStringLiteral("Администратор"), QString::fromLatin1(wrong));
        EXPECT_EQ(CurrentUserRole(), Operator) << wrong;
        EXPECT_TRUE(login->isVisible()) << wrong;
        EXPECT_TRUE(login->Edit_Password->text().isEmpty()) << wrong;
        ASSERT_EQ(messages.messages.size(), 1u) << wrong;
        EXPECT_EQ(messages.messages[0].text,
                  QStringLiteral("Неправильный пароль!\n\nПроверьте клавишу Caps Lock, раскладку "
                                 "клавиатуры.\nПовторите ввод."));
        EXPECT_EQ(messages.messages[0].caption, QStringLiteral("Ошибка доступа"));
        EXPECT_EQ(messages.messages[0].icon, QMessageBox::Critical);
    }
    EXPECT_EQ(main->StatusText(0), QStringLiteral("Пользователь : Оператор"));
    EXPECT_FALSE(adminMenuShown());
}

TEST_F(ChangeUserTest, TheOperatorNeedsNoPasswordAndEnterInTheNameBoxDoesIt) {
    // Starts from a higher role, since the fixture begins as the Operator and a login to the same
    // role would prove nothing. The false keeps the greeting away.
    login->SetUserRole(Administrator, false);
    login->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(login->LB_UserName->hasFocus() || login->LB_UserName->lineEdit()->hasFocus());
    login->LB_UserName->setCurrentIndex(0);
    // Any text will do: it is not checked for the Operator, yet it must still be wiped.
    login->Edit_Password->setText(QStringLiteral("anything"));
    // The key goes to the inner line edit, which is where typing lands in an editable combo box.
    QTest::keyClick(login->LB_UserName->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(CurrentUserRole(), Operator);
    EXPECT_FALSE(login->isVisible());
    EXPECT_TRUE(login->Edit_Password->text().isEmpty());
    EXPECT_FALSE(adminMenuShown());
    EXPECT_EQ(login->LB_UserName->count(), 2); // Enter added nothing to the list
}

TEST_F(ChangeUserTest, EnterOnAnotherNameGoesToThePasswordAndEnterThereChecks) {
    // The dialog has to be on screen here, because hasFocus() is true only for a widget in an
    // active window.
    login->show();
    QCoreApplication::processEvents();
    login->LB_UserName->setEditText(QStringLiteral("Разработчик"));
    QTest::keyClick(login->LB_UserName->lineEdit(), Qt::Key_Return);
    // The first Enter only moves the focus. No check has run yet, so there is neither a message
    // nor a new role.
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_TRUE(login->Edit_Password->hasFocus());
    EXPECT_EQ(CurrentUserRole(), Operator);
    QTest::keyClicks(login->Edit_Password, QStringLiteral("1111"));
    QTest::keyClick(login->Edit_Password, Qt::Key_Return);
    EXPECT_EQ(CurrentUserRole(), Developer);
    EXPECT_FALSE(login->isVisible());
}

TEST_F(ChangeUserTest, ARoleWithoutAPasswordIsRefusedWithThePlainMessage) {
    // Replaces the whole settings file and with it the hashes stored by SetUp, so neither role has
    // a password any more.
    home.write(QStringLiteral("Settings.INI"), "[Access]\r\n");
    enter(QStringLiteral("Администратор"), QString());
    EXPECT_EQ(CurrentUserRole(), Operator);
    ASSERT_EQ(messages.messages.size(), 1u);
    // Only the start and the end of the text are compared. The end matters most, as it gives the
    // command with the argument for the refused role: admin here, developer below.
    EXPECT_TRUE(
        messages.messages[0].text.startsWith(QStringLiteral("Администратор: пароль этой роли не задан")))
        << messages.messages[0].text.toStdString();
    EXPECT_TRUE(messages.messages[0].text.endsWith(QStringLiteral("momentrix-cli passwd admin")));
    messages.messages.clear();
    // This password was right until the file was replaced; without a stored hash it is refused as
    // well.
    enter(QStringLiteral("Разработчик"), QStringLiteral("1111"));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].text.endsWith(QStringLiteral("momentrix-cli passwd developer")));
    EXPECT_EQ(CurrentUserRole(), Operator);
}

TEST_F(ChangeUserTest, ATamperedHashRefusesTheLogin) {
    QByteArray hash = ReadRoleHash(Administrator);
    // Changes exactly one character and keeps the length. The choice of two letters makes sure
    // that it really changes: an 'a' becomes 'x', while an 'x' becomes 'y'.
    hash[hash.size() - 5] = hash[hash.size() - 5] == 'x' ? 'y' : 'x';
    WriteRoleHash(Administrator, hash);
    // The password is the right one, so the refusal can come only from the altered hash.
    enter(QStringLiteral("Администратор"), QStringLiteral("2222"));
    EXPECT_EQ(CurrentUserRole(), Operator);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].caption, QStringLiteral("Ошибка доступа"));
}

TEST_F(ChangeUserTest, CloseKeepsTheRoleAndClearsThePassword) {
    login->show();
    // A correct password is waiting in the field, so the test also shows that closing does not
    // check it.
    login->Edit_Password->setText(QStringLiteral("2222"));
    QTest::mouseClick(login->btn_Close, Qt::LeftButton);
    EXPECT_FALSE(login->isVisible());
    EXPECT_EQ(login->result(), QDialog::Rejected);
    EXPECT_TRUE(login->Edit_Password->text().isEmpty());
    EXPECT_EQ(CurrentUserRole(), Operator);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(ChangeUserTest, TheDevelopersNameIsNotLeftInTheBoxForTheNextPerson) {
    enter(QStringLiteral("Разработчик"), QStringLiteral("1111"));
    ASSERT_EQ(CurrentUserRole(), Developer);
    // The name is wiped after a successful login because it is not in the list and would give
    // itself away to whoever opens the dialog next.
    EXPECT_TRUE(login->LB_UserName->currentText().isEmpty());

    // The Administrator's name may stay: it is in the list anyway.
    enter(QStringLiteral("Администратор"), QStringLiteral("2222"));
    ASSERT_EQ(CurrentUserRole(), Administrator);
    EXPECT_EQ(login->LB_UserName->currentText(), QStringLiteral("Администратор"));

    // The command line's "-root" fills the name in; closing the dialog takes it out again.
    QTimer::singleShot(0, login, [this] { QTest::mouseClick(login->btn_Close, Qt::LeftButton); });
    // LoginAs returns only when the dialog is done, so the click that closes it had to be queued
    // beforehand; it fires from the event loop inside this call.
    EXPECT_EQ(login->LoginAs(Developer), QDialog::Rejected);
    EXPECT_TRUE(login->LB_UserName->currentText().isEmpty());
    EXPECT_EQ(CurrentUserRole(), Administrator);
}

TEST_F(ChangeUserTest, CloseStopsWaitingForACheckThatIsStillRunning) {
    // The right password: were the check waited for, the Administrator would come in.
    login->show();
    login->LB_UserName->setCurrentIndex(1);
    login->Edit_Password->setText(QStringLiteral("2222"));
    // Set from within the timer. It stays false if the timer fires outside the check, so the
    // expectations further down cannot pass for a login that never began.
    bool sawCheck = false;
    QTimer::singleShot(0, login, [&] {
        // Inside the check's wait: the window still takes "&Закрыть".
        sawCheck = login->checking() && login->btn_Close->isEnabled() && !login->btn_Apply->isEnabled();
        QTest::mouseClick(login->btn_Close, Qt::LeftButton);
    });
    // This click starts the check, and its wait serves events, so the timer queued above fires
    // before this line returns. Without the timer being queued first, the close would come too
    // late to interrupt anything.
    QTest::mouseClick(login->btn_Apply, Qt::LeftButton);
    EXPECT_TRUE(sawCheck);
    EXPECT_FALSE(login->checking());
    EXPECT_FALSE(login->isVisible());
    EXPECT_EQ(login->result(), QDialog::Rejected);
    EXPECT_EQ(CurrentUserRole(), Operator);
    EXPECT_TRUE(messages.messages.empty()); // no greeting, no refusal
    EXPECT_TRUE(login->Edit_Password->text().isEmpty());
    EXPECT_TRUE(login->btn_Apply->isEnabled()); // the next try may start at once

    // The next try runs to its end as usual.
    login->show();
    enter(QStringLiteral("Администратор"), QStringLiteral("2222"));
    EXPECT_EQ(CurrentUserRole(), Administrator);
}

TEST_F(ChangeUserTest, TheRoleInTheStatusBarIsReadWholeWhileTheOtherPanelsAreFull) {
    // As while measuring: IDs, the start time and a long note crowd the bar of a narrow window.
    login->SetRoleNames(QString(), QStringLiteral("Главный администратор испытательного стенда"), QString());
    // Applying the role again puts the new name into the status bar.
    login->SetUserRole(Administrator, false);
    main->SetStatusText(1, QStringLiteral("ID 12345"));
    main->SetStatusText(2, QStringLiteral("Начало 19.12.2026 03:15:00"));
    main->SetStatusText(3, QStringLiteral("Установлено время усреднения - 0,2 ").repeated(4));
    // Only the width is reduced; it is the width that the panels have to share.
    main->resize(400, main->height());
    auto* panel = main->findChild<QLabel*>(QStringLiteral("StatusBar1_Panel0"));
    ASSERT_NE(panel, nullptr);
    // The layout requests posted by the changes above are served.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Sizes are measured only after this, since a panel keeps its old geometry until the layout
    // has run.
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->text(), QStringLiteral("Пользователь : Главный администратор испытательного стенда"));
    // The first check says that the layout did not squeeze the panel below the size it asks for.
    // The second compares the text's width in pixels with the room inside the frame, so no letter
    // is cut off.
    EXPECT_GE(panel->width(), panel->sizeHint().width());
    EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(panel->text()));
}

TEST_F(ChangeUserTest, LanguageNamesReplaceTheOldOnesAndTheLaterOfTwoEqualNamesWins) {
    // Windows-1251 language file: the Developer and the Administrator share one name.
    home.write(QStringLiteral("eng.lng"),
               "[Titles]\r\ntt_Operator=Operator\r\ntt_Administrator=Boss\r\ntt_Developer=Boss\r\n"
               "tt_SystemEnter=Log in\r\ntt_UserName=User\r\n");
    // The dialog and the main window already exist, so the new names have to reach open windows,
    // not just ones created later.
    ApplyLanguage(0);
    EXPECT_EQ(login->windowTitle(), QStringLiteral("Log in"));
    EXPECT_EQ(login->title_UserName->text(), QStringLiteral("User :"));
    EXPECT_EQ(login->title_Password->text(), QStringLiteral("Пароль :")); // keep rule
    EXPECT_EQ(login->LB_UserName->itemText(0), QStringLiteral("Operator"));
    EXPECT_EQ(login->LB_UserName->itemText(1), QStringLiteral("Boss"));
    // Only the role name changes here. The word before the colon has no entry in the file above
    // and stays Russian.
    EXPECT_EQ(main->StatusText(0), QStringLiteral("Пользователь : Operator"));

    // The old Russian name no longer matches.
    enter(QStringLiteral("Разработчик"), QStringLiteral("1111"));
    EXPECT_EQ(CurrentUserRole(), Operator);
    messages.messages.clear();
    // "Boss" with the Administrator's password: the later role.
    enter(QStringLiteral("Boss"), QStringLiteral("2222"));
    EXPECT_EQ(CurrentUserRole(), Administrator);
    // Guards back(), which must not be called on an empty list.
    ASSERT_FALSE(messages.messages.empty());
    EXPECT_EQ(messages.messages.back().text, QStringLiteral("Добро пожаловать, Boss"));
}

TEST_F(ChangeUserTest, TheRightsTableOverTheMainWindow) {
    const struct {
        std::uint8_t role;
        const char* control;
        bool visible;
    } cases[] = {
        {Developer, "menu_MenuAdministration", true},
        {Administrator, "menu_MenuAdministration", true},
        {Operator, "menu_MenuAdministration", false},
        {Developer, "menu_PortState", true},
        {Administrator, "menu_PortState", true},
        {Operator, "menu_PortState", false},
        {Developer, "menu_SetSensorZero", true},
        {Administrator, "menu_SetSensorZero", true},
        {Operator, "menu_SetSensorZero", true},
        {Developer, "Panel_Admin", true},
        {Administrator, "Panel_Admin", true},
        {Operator, "Panel_Admin", false},
        {Developer, "Panel_Root", true},
        {Administrator, "Panel_Root", false},
        {Operator, "Panel_Root", false},
        {Developer, "SpeedButton4", true},
        {Administrator, "SpeedButton4", false},
        {Operator, "SpeedButton4", false},
        {Operator, "menu_Administration", true},
    };
    // Each case sets its own role, so rows can be added or moved freely. The roles alternate from
    // row to row, which also shows that a control hidden for one role comes back for the next.
    for (const auto& c : cases) {
        login->SetUserRole(c.role, false);
        const QString name = QString::fromLatin1(c.control);
        bool visible = false;
        // Menus are looked up first because a QMenu is also a QWidget: the last branch would find
        // it too, but would report the closed popup as hidden. A name that fits nothing is
        // reported, and the loop goes on.
        if (auto* menu = main->findChild<QMenu*>(name))
            visible = menu->menuAction()->isVisible();
        else if (auto* action = main->findChild<QAction*>(name))
            visible = action->isVisible();
        else if (auto* widget = main->findChild<QWidget*>(name))
            visible = widget->isVisibleTo(main.get());
        else
            ADD_FAILURE() << "no control " << c.control;
        // The cast prints the role as a number; a std::uint8_t would be streamed as a character.
        EXPECT_EQ(visible, c.visible) << c.control << " role " << int(c.role);
    }
    EXPECT_TRUE(messages.messages.empty()); // never a greeting without a login
}

TEST_F(ChangeUserTest, TheFilterBoxIsShortForTheOperatorAndFullOtherwise) {
    const struct {
        std::uint8_t role;
        QStringList entries;
    } cases[] = {
        {Administrator, {"100 Гц", "1000 Гц", "Нет"}},
        {Operator, {"100 Гц", "1000 Гц"}},
        {Developer, {"100 Гц", "1000 Гц", "Нет"}},
    };
    // The Operator stands between the other two on purpose of order: the third entry has to go
    // away and then return for the Developer.
    for (const auto& c : cases) {
        login->SetUserRole(c.role, false);
        QStringList shown;
        for (int i = 0; i < Control<QComboBox>(*main, "LB_Filter")->count(); ++i)
            shown << Control<QComboBox>(*main, "LB_Filter")->itemText(i);
        EXPECT_EQ(shown, c.entries) << int(c.role);
    }
}

TEST_F(ChangeUserTest, CalibrationIsEnabledOnlyWhileMeasuring) {
    login->SetUserRole(Administrator, false);
    EXPECT_TRUE(Control<QMenu>(*main, "menu_MenuAdministration")->menuAction()->isVisible());
    // The role makes the menu visible, but that alone does not enable this action: no measurement
    // has been started in the fixture.
    EXPECT_FALSE(Control<QAction>(*main, "MICalibration")->isEnabled());
}
