// The debug, diagnostics and error-flags windows among the program's other windows: they belong to
// the main window, every dialog opened meanwhile comes up in front, and a role change closes those
// the new role may not use.
#include <functional>
#include <optional>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include "core/language/language.h"
#include "core/role/userrole.h"
#include "gui/admin/changeuser.h"
#include "gui/admin/comporterrwindow.h"
#include "gui/admin/debugwindow.h"
#include "gui/admin/diagnosticwindow.h"
#include "gui/admin/staterrorswindow.h"
#include "core/session/measurementsession.h"
#include "gui/main/mainwindow.h"
#include "gui/main/appwindows.h"
#include "gui/main/startup.h"
#include "gui/settings/setlanguagewindow.h"
#include "senslink/senslink.h"
#include "support/temphome.h"
#include "support/control.h"

namespace {

constexpr int kWaitMs = 30000;

// What a modal window looked like while it was open.
struct SModalSeen {
    QString title;
    bool active = false;       // it had the keyboard focus window
    QWidget* opener = nullptr; // the window it belongs to
    QStringList keptAbove;     // other shown windows that stay on top of it
};

class ToolWindowsTest : public CTempHomeTest {
protected:
    void TearDown() override {
        if (startup) {
            main().session().setMeasuringState(false);
            main().SetMeasuringControls(false);
        }
        startup.reset();
        SenslinkSetPortDevice(1, nullptr);
        ResetActiveLanguage();
    }

    void start() {
        startup.emplace(QStringList{QStringLiteral("momentrix")});
        startup->showMainWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main()));
        startup->windows().frmChangeUser->SetUserRole(Developer, false);
    }

    TfrmMain& main() const { return startup->mainWindow(); }

    // Runs open, which blocks in a modal loop; from inside the loops it runs, looks until a modal
    // window is shown and active (or the deadline passes), notes how it stands and closes it. A
    // repeating look, not a wait: a load may run its own event loop before the window comes up.
    static SModalSeen openModal(const std::function<void()>& open) {
        SModalSeen seen;
        bool inspected = false;
        QDeadlineTimer deadline(kWaitMs);
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (inspected || !modal || !modal->isVisible())
                return;
            const bool active = QApplication::activeWindow() == modal;
            if (!active && !deadline.hasExpired())
                return;
            inspected = true;
            look.stop();
            seen.title = modal->windowTitle();
            seen.active = active;
            seen.opener = modal->parentWidget() ? modal->parentWidget()->window() : nullptr;
            const bool modalOnTop = modal->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            for (QWidget* other : QApplication::topLevelWidgets())
                if (other != modal && other->isVisible() &&
                    other->windowFlags().testFlag(Qt::WindowStaysOnTopHint) && !modalOnTop)
                    seen.keptAbove << other->windowTitle();
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        });
        look.start(10);
        open();
        look.stop();
        EXPECT_TRUE(inspected);
        return seen;
    }

    std::optional<CStartup> startup;
};

} // namespace

TEST_F(ToolWindowsTest, EveryDialogOpenedWhileAToolWindowShowsComesUpInFrontOfIt) {
    start();
    const SAppWindows& w = startup->windows();
    // The port cannot be opened: starting gives "Ошибка открытия порта!".
    SenslinkSetPortDevice(1, home.file(QStringLiteral("no-such-device")).toLocal8Bit().constData());

    const struct {
        const char* name;
        std::function<void()> show;
        QWidget* window;
    } toolWindows[] = {
        {"Отладка", [&] { main().SpeedButton4Click(); }, w.frmDebug},
        {"Диагностика", [&] { Control<QAction>(main(), "menu_PortState")->trigger(); }, w.frmDiagnostic},
        {"Ошибки",
         [&] {
             Control<QAction>(main(), "menu_PortState")->trigger();
             w.frmDiagnostic->findChild<QPushButton*>(QStringLiteral("Btn_Details"))->click();
         },
         w.frmComPortErr},
    };
    for (const auto& tool : toolWindows) {
        SCOPED_TRACE(tool.name);
        for (QWidget* window : {static_cast<QWidget*>(w.frmDebug), static_cast<QWidget*>(w.frmDiagnostic),
                                static_cast<QWidget*>(w.frmComPortErr)})
            window->hide();
        tool.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tool.window));
        // A tool window of the main window: above it, never above everything.
        EXPECT_FALSE(tool.window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        ASSERT_NE(tool.window->windowHandle(), nullptr);
        EXPECT_EQ(tool.window->windowHandle()->transientParent(), main().windowHandle());

        const struct {
            const char* dialog;
            std::function<void()> open;
            QWidget* opener;
        } dialogs[] = {
            {"language", [&] { Control<QAction>(main(), "menu_SelectLanguage")->trigger(); }, &main()},
            {"stop question",
             [&] {
                 main().session().setMeasuringState(true);
                 main().SetMeasuringControls(true);
                 main().activateWindow();
                 ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
                 QTest::keyClick(&main(), Qt::Key_Z, Qt::ControlModifier);
             },
             &main()},
            {"port error",
             [&] {
                 main().session().setMeasuringState(false);
                 main().SetMeasuringControls(false);
                 Control<QAction>(main(), "menu_Start")->trigger();
             },
             &main()},
            {"statistics",
             [&] {
                 main().SpeedButton4Click();
                 w.frmDebug->findChild<QToolButton*>(QStringLiteral("SpeedButton2"))->click();
             },
             w.frmDebug},
        };
        for (const auto& d : dialogs) {
            SCOPED_TRACE(d.dialog);
            const SModalSeen seen = openModal(d.open);
            EXPECT_FALSE(seen.title.isEmpty());
            EXPECT_TRUE(seen.active);
            EXPECT_EQ(seen.opener, d.opener);
            EXPECT_TRUE(seen.keptAbove.isEmpty()) << seen.keptAbove.join(QStringLiteral(", ")).toStdString();
        }
        EXPECT_FALSE(main().session().measuring()); // the port could not be opened
    }
    // The statistics window went back to its owner once closed.
    EXPECT_EQ(w.frmStatErrors->parentWidget(), &main());
}

TEST_F(ToolWindowsTest, ARoleChangeClosesTheWindowsTheNewRoleMayNotUse) {
    start();
    const SAppWindows& w = startup->windows();
    const auto showAll = [&] {
        main().SpeedButton4Click();
        Control<QAction>(main(), "menu_PortState")->trigger();
        w.frmDiagnostic->findChild<QPushButton*>(QStringLiteral("Btn_Details"))->click();
        ASSERT_TRUE(w.frmDebug->isVisible());
        ASSERT_TRUE(w.frmDiagnostic->isVisible());
        ASSERT_TRUE(w.frmComPortErr->isVisible());
    };
    const struct {
        std::uint8_t role;
        bool debug;       // the Developer's alone
        bool diagnostics; // with the port errors item
    } cases[] = {
        {Developer, true, true},
        {Administrator, false, true},
        {Operator, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.role));
        w.frmChangeUser->SetUserRole(Developer, false);
        showAll();
        w.frmChangeUser->SetUserRole(c.role, false);
        EXPECT_EQ(w.frmDebug->isVisible(), c.debug);
        EXPECT_EQ(w.frmDiagnostic->isVisible(), c.diagnostics);
        EXPECT_EQ(w.frmComPortErr->isVisible(), c.diagnostics);
    }

    // The statistics window, open over the debug window, goes with it.
    w.frmChangeUser->SetUserRole(Developer, false);
    main().SpeedButton4Click();
    bool shown = false;
    QTimer drop; // looks until the window is modal: the load runs an event loop of its own first
    QDeadlineTimer deadline;
    QObject::connect(&drop, &QTimer::timeout, [&] {
        if (shown) {
            // Were it left open, the test would hang: close it, the checks below then fail.
            if (deadline.hasExpired() && w.frmStatErrors->isVisible())
                w.frmStatErrors->reject();
            return;
        }
        if (QApplication::activeModalWidget() != w.frmStatErrors)
            return;
        shown = true;
        deadline.setRemainingTime(kWaitMs);
        w.frmChangeUser->SetUserRole(Operator, false);
    });
    drop.start(10);
    w.frmDebug->findChild<QToolButton*>(QStringLiteral("SpeedButton2"))->click();
    drop.stop();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(w.frmStatErrors->isVisible());
    EXPECT_FALSE(w.frmDebug->isVisible());
    EXPECT_EQ(CurrentUserRole(), Operator);
}
