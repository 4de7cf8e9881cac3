// The sensor windows as the program creates them at start, opened from the main menu, and their
// texts from the language file.
#include <optional>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "core/language/language.h"
#include "core/role/userrole.h"
#include "gui/main/mainwindow.h"
#include "gui/main/messagerecorder.h"
#include "gui/main/appwindows.h"
#include "gui/main/startup.h"
#include "gui/sensors/aboutsensorwindow.h"
#include "gui/sensors/calibrzerowindow.h"
#include "gui/sensors/sensorparamswindow.h"
#include "support/temphome.h"
#include "support/control.h"

namespace {

class SensorWindowsMenuTest : public CTempHomeTest {
protected:
    // The role is shared by the whole process, so each test sets its own starting point and does
    // not rely on the one before.
    void SetUp() override { SetCurrentUserRole(Operator); }
    void TearDown() override {
        // The windows go first; resetting role and language afterwards then cannot reach windows
        // that are about to disappear.
        startup.reset();
        SetCurrentUserRole(Operator);
        ResetActiveLanguage();
    }

    void start() {
        // The list holds just the program name, so the program starts without any options.
        startup.emplace(QStringList{QStringLiteral("momentrix")});
        startup->showMainWindow();
        QCoreApplication::processEvents();
    }

    TfrmMain& main() const { return startup->mainWindow(); }

    // Until the login dialog exists, the role is set directly and the main window follows it.
    void becomeAdministrator() {
        SetCurrentUserRole(Administrator);
        // Setting the role does not by itself update the menus here; the main window has to be
        // told as well.
        main().ApplyRoleControls(Administrator);
    }

    MessageRecorder messages;
    // Filled by start() and not on construction, so that a test can put a language file in place
    // first. main() may be called only after that.
    std::optional<CStartup> startup;
};

TEST_F(SensorWindowsMenuTest, TheMenuItemsOpenTheSensorWindows) {
    start();
    const SAppWindows& w = startup->windows();
    // Fatal checks, because the pointers are used right below.
    ASSERT_NE(w.frmSensorParams, nullptr);
    ASSERT_NE(w.frmCalibrZero, nullptr);
    ASSERT_NE(w.frmAboutSensor, nullptr);
    EXPECT_TRUE(w.frmSensorParams->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w.frmCalibrZero->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(w.frmSensorParams->isModal());

    // Every role may set the zero.
    EXPECT_TRUE(Control<QAction>(main(), "menu_SetSensorZero")->isVisible());
    Control<QAction>(main(), "menu_SetSensorZero")->trigger();
    EXPECT_TRUE(w.frmCalibrZero->isVisible());
    EXPECT_TRUE(w.frmCalibrZero->isOpen());
    w.frmCalibrZero->close();
    // Closing hides the window and ends its open state, but the object stays: the menu shows
    // windows made at start and does not create new ones.
    EXPECT_FALSE(w.frmCalibrZero->isOpen());

    // The sensor files are an administrator's: the Operator gets nothing, even by the command.
    Control<QAction>(main(), "menu_SensorParams")->trigger();
    EXPECT_FALSE(w.frmSensorParams->isVisible());
    // The same command is triggered before and after the change of role, so the role alone makes
    // the difference.
    becomeAdministrator();
    EXPECT_TRUE(Control<QMenu>(main(), "menu_MenuAdministration")->menuAction()->isVisible());
    Control<QAction>(main(), "menu_SensorParams")->trigger();
    EXPECT_TRUE(w.frmSensorParams->isVisible());

    // No sensor identified yet: the card stays closed.
    Control<QAction>(main(), "menu_AboutSensor")->trigger();
    EXPECT_FALSE(w.frmAboutSensor->isVisible());
    // The card stays closed silently, without a message to the user.
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(SensorWindowsMenuTest, TheZeroWindowAndTheCardTakeTheirTextsFromTheLanguageFile) {
    // Leaves out the keys for the default button and the speed label on purpose, so that one file
    // covers both translated and untranslated texts.
    home.write(QStringLiteral("eng.lng"),
               QByteArray("[Common]\r\nlang_ID=2\r\n[Menu]\r\ncm_SetSensorZero=Zero setting\r\n"
                          "cm_AboutSensor=About sensor\r\n[Titles]\r\ntt_Set0=&Set 0\r\ntt_Save=&Save\r\n"
                          "tt_WorksNumber=Serial No\r\n[Hints]\r\nht_SaveChanges=Save the changes\r\n"));
    start();
    // The number matches lang_ID in the file above. It is applied after start(), so windows that
    // already exist have to change their texts.
    ApplyLanguage(2);
    const SAppWindows& w = startup->windows();
    auto button = [&](const char* name) {
        return w.frmCalibrZero->findChild<QPushButton*>(QString::fromLatin1(name));
    };
    EXPECT_EQ(w.frmCalibrZero->windowTitle(), QStringLiteral("Zero setting"));
    // The file supplies "&Set 0" alone; the arrows are added by the window, so a translation must
    // not contain them.
    EXPECT_EQ(button("Btn_SetZero")->text(), QStringLiteral("&Set 0 >>"));
    EXPECT_EQ(button("Btn_Save")->text(), QStringLiteral("&Save"));
    EXPECT_EQ(button("Btn_Save")->toolTip(), QStringLiteral("Save the changes"));
    // Keys the file does not have keep the design texts.
    EXPECT_EQ(button("Btn_Def")->text(), QStringLiteral("По - умолчанию"));
    EXPECT_EQ(button("Btn_Def")->toolTip(), QStringLiteral("Состояние поставки"));
    EXPECT_EQ(w.frmAboutSensor->windowTitle(), QStringLiteral("About sensor"));
    EXPECT_EQ(w.frmAboutSensor->findChild<QLabel*>(QStringLiteral("title_WorksNumber"))->text(),
              QStringLiteral("Serial No"));
    // A neighbour of the translated label on the same card keeps its own text: the fallback works
    // key by key, not for a whole window or file.
    EXPECT_EQ(w.frmAboutSensor->findChild<QLabel*>(QStringLiteral("title_MaxSpeed"))->text(),
              QStringLiteral("Максимальная частота вращения, об/мин"));
}

} // namespace
