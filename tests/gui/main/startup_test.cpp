#include <optional>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "core/language/language.h"
#include "core/role/userrole.h"
#include "core/diagnostics/debugrecord.h"
#include "gui/admin/aboutwindow.h"
#include "gui/admin/comporterrwindow.h"
#include "gui/admin/debugwindow.h"
#include "gui/admin/diagnosticwindow.h"
#include "gui/admin/staterrorsmodel.h"
#include "gui/admin/staterrorswindow.h"
#include "gui/admin/fileinfowindow.h"
#include "gui/main/mainwindow.h"
#include "gui/main/messagerecorder.h"
#include "gui/main/startup.h"
#include "gui/settings/selectfewportswindow.h"
#include "qcustomplot.h"
#include "support/temphome.h"

namespace {

class StartupTest : public TempHomeTest {
protected:
    void TearDown() override { ResetActiveLanguage(); }

    void start(const QStringList& arguments = {QStringLiteral("momentrix")}) {
        startup.emplace(arguments);
        startup->showMainWindow();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    TfrmMain& main() const { return startup->mainWindow(); }

    MessageRecorder messages;
    std::optional<TStartup> startup;
};

} // namespace

TEST_F(StartupTest, CreatesEveryWindowAndStartsIdleAsOperatorInRussian) {
    for (const char* shipped : {"rus.lng", "eng.lng", "Settings.INI"})
        home.copyShipped(QString::fromLatin1(shipped));
    start();
    ASSERT_NE(AppWindows().frmMain, nullptr);
    ASSERT_NE(AppWindows().frmAbout, nullptr);
    ASSERT_NE(AppWindows().frmFileInfo, nullptr);
    EXPECT_TRUE(main().isVisible());

    EXPECT_EQ(main().StatusText(0), QStringLiteral("Пользователь : Оператор"));
    EXPECT_FALSE(main().menu_MenuAdministration->menuAction()->isVisible());
    EXPECT_FALSE(main().Panel_Admin->isVisibleTo(&main()));
    EXPECT_FALSE(main().Panel_Root->isVisibleTo(&main()));

    // The Operator's filter box: the two filters, the stored one (100 Hz by default) selected.
    ASSERT_EQ(main().LB_Filter->count(), 2);
    EXPECT_EQ(main().LB_Filter->itemText(0), QStringLiteral("100 Гц"));

    // Texts from rus.lng; the caption carries the short version.
    EXPECT_EQ(main().menu_MenuFile->title(), QStringLiteral("&Файл"));
    EXPECT_EQ(main().menu_OpenFile->text(), QStringLiteral("Открыть..."));
    EXPECT_TRUE(main().windowTitle().endsWith(QStringLiteral(" v.3.0")));
    EXPECT_EQ(main().windowTitle(), main().AppTitle + QStringLiteral(" v.3.0"));
    EXPECT_EQ(main().Title_Moment->text(), QStringLiteral("Крутящий момент,"));
    EXPECT_EQ(main().chart()->graph(0)->name(), QStringLiteral("Sensor 1"));
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(StartupTest, WithoutLanguageFileTheBuiltInTextsStand) {
    start();
    EXPECT_EQ(main().menu_OpenFile->text(), QStringLiteral("Открыть")); // the default, not the design text
    EXPECT_EQ(main().menu_SetSensorZero->text(), QStringLiteral("Установка 0 датчика... измерения"));
    EXPECT_EQ(main().title_Temperature->text(), QStringLiteral("Температура, °C"));
    EXPECT_EQ(main().Title_Temp->text(), QStringLiteral("Частота вращения,"));
    EXPECT_EQ(main().LabelMomentAmount->text(), QStringLiteral("Н"));
    // The hint rule gives a target that has a hint the key's text, even a missing key's empty one.
    EXPECT_TRUE(main().btn_New->toolTip().isEmpty());
    EXPECT_EQ(main().btn_ZoomIn->toolTip(), QStringLiteral("Крупным планом по горизонтали")); // keep rule
}

TEST_F(StartupTest, ClosingSavesPlacementAndAllEightSetupKeys) {
    home.write(QStringLiteral("Settings.INI"), "[Setup]\r\nPORT1=7\r\nTITLE2=Стенд\r\n");
    start();
    EXPECT_EQ(main().chart()->graph(1)->name(), QStringLiteral("Sensor 2")); // loaded after the first reset
    EXPECT_TRUE(main().close());
    startup.reset();

    QSettings settings(home.file(QStringLiteral("Settings.INI")), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Setup"));
    QStringList keys = settings.childKeys();
    keys.sort();
    EXPECT_EQ(keys,
              (QStringList{"PORT1", "PORT2", "PORT3", "PORT4", "TITLE1", "TITLE2", "TITLE3", "TITLE4"}));
    EXPECT_EQ(settings.value(QStringLiteral("PORT1")).toInt(), 7);
    EXPECT_EQ(settings.value(QStringLiteral("PORT4")).toInt(), 4);
    EXPECT_EQ(settings.value(QStringLiteral("TITLE4")).toString(), QStringLiteral("Sensor 4"));

    QSettings registry(home.registryPath(), QSettings::IniFormat);
    EXPECT_EQ(registry.value(QStringLiteral("WindowState")).toInt(), 0);
    EXPECT_EQ(registry.value(QStringLiteral("Width")).toInt(), 790);
    EXPECT_EQ(AppWindows().frmMain, nullptr);
}

TEST_F(StartupTest, TheShippedSetupStartsInRussianAndLanguageNumberZeroInEnglish) {
    for (const char* shipped : {"rus.lng", "eng.lng"})
        home.copyShipped(QString::fromLatin1(shipped));
    home.write(QStringLiteral("Settings.INI"), "[Common]\r\nlang_ID=0\r\n");
    start();
    EXPECT_EQ(main().menu_MenuFile->title(), QStringLiteral("&File"));
    EXPECT_EQ(main().windowTitle(), QStringLiteral("Torque Sensor v.3.0"));
}

TEST_F(StartupTest, APasswordRoleOnTheCommandLineStaysOperatorUntilTheLogin) {
    start({QStringLiteral("momentrix"), QStringLiteral("-admin")});
    EXPECT_EQ(main().CommandLineRole, Administrator);
    EXPECT_EQ(CurrentUserRole(), Operator);
    EXPECT_FALSE(main().menu_MenuAdministration->menuAction()->isVisible());
}

TEST_F(StartupTest, AboutCommandShowsTheApplicationTitleAndVersion) {
    home.write(QStringLiteral("version.txt"), "3.0.0.50");
    start();
    main().menu_AboutProgram->trigger();
    TfrmAbout* about = AppWindows().frmAbout;
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->Label_ProgramTitle->text(), main().AppTitle);
    EXPECT_EQ(about->Label_Version->text(), QStringLiteral("3.0.0.50"));
}

TEST_F(StartupTest, TheDiagnosticsWindowsExistAndTheirCommandsOpenThem) {
    start();
    SAppWindows& w = AppWindows();
    ASSERT_NE(w.frmComPortErr, nullptr);
    ASSERT_NE(w.frmStatErrors, nullptr);
    ASSERT_NE(w.frmDebug, nullptr);
    ASSERT_NE(w.frmDiagnostic, nullptr);
    EXPECT_FALSE(w.frmDiagnostic->isVisible());

    // The Operator reaches neither, whatever triggers the commands.
    main().menu_PortState->trigger();
    main().SpeedButton4Click();
    EXPECT_FALSE(w.frmDiagnostic->isVisible());
    EXPECT_FALSE(w.frmDebug->isVisible());
    // The Administrator has the diagnostics but not the debug window.
    SetCurrentUserRole(Administrator);
    main().menu_PortState->trigger();
    main().SpeedButton4Click();
    EXPECT_TRUE(w.frmDiagnostic->isVisible());
    EXPECT_FALSE(w.frmDebug->isVisible());
    w.frmDiagnostic->hide();

    // The Developer's rights show the menu item and the "Debug" button.
    SetCurrentUserRole(Developer);
    main().ApplyRoleControls(Developer);
    EXPECT_TRUE(main().menu_PortState->isVisible());
    EXPECT_TRUE(main().Panel_Root->isVisibleTo(&main()));

    w.frmDiagnostic->SelectSlot(2);
    main().menu_PortState->trigger();
    EXPECT_TRUE(w.frmDiagnostic->isVisible());
    EXPECT_EQ(w.frmDiagnostic->windowTitle(), QStringLiteral("Диагностика - [ДАТЧИК 3]"));
    QTest::mouseClick(main().SpeedButton4, Qt::LeftButton);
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
    closer.start(10);
    QTest::mouseClick(w.frmDebug->findChild<QToolButton*>(QStringLiteral("SpeedButton2")), Qt::LeftButton);
    EXPECT_EQ(w.frmStatErrors->model().rowCount(), 2);
    SetCurrentUserRole(Operator);
}

TEST_F(StartupTest, TheSecondErrorsButtonOfThePortSetupShowsSlotTwoUsableAboveTheDialog) {
    start();
    SAppWindows& w = AppWindows();
    SetCurrentUserRole(Administrator);
    bool checked = false;
    QTimer::singleShot(0, w.frmSelectFewPorts, [&] {
        w.frmSelectFewPorts->findChild<QPushButton*>(QStringLiteral("Btn_Errors1"))->click();
        EXPECT_TRUE(w.frmDiagnostic->isVisible());
        EXPECT_EQ(w.frmDiagnostic->windowTitle(), QStringLiteral("Диагностика - [ДАТЧИК 2]"));
        // Owned by the modal dialog, so that dialog does not block it; nor its "Подробнее >>".
        EXPECT_EQ(w.frmDiagnostic->parentWidget(), w.frmSelectFewPorts);
        w.frmDiagnostic->findChild<QPushButton*>(QStringLiteral("Btn_Details"))->click();
        EXPECT_TRUE(w.frmComPortErr->isVisible());
        EXPECT_EQ(w.frmComPortErr->parentWidget(), w.frmSelectFewPorts);
        checked = true;
        w.frmSelectFewPorts->reject();
    });
    w.frmSelectFewPorts->exec();
    EXPECT_TRUE(checked);
    EXPECT_TRUE(w.frmDiagnostic->isVisible()); // it stays after the dialog closed
    SetCurrentUserRole(Operator);
}
