// Momentrix: start-up, message loop, shutdown.
#include <QAction>
#include <QTimer>

#include <optional>

#include "gui/main/application.h"
#include "gui/main/folderclaim.h"
#include "gui/main/mainwindow.h"
#include "gui/main/quitsignals.h"
#include "gui/main/startup.h"
#include "usage.h"

int main(int argc, char* argv[]) {
    // Asked for its usage or version, the program answers before it needs a display.
    if (const std::optional<int> answered = AnswerWithoutWindow(argc, argv))
        return *answered;
    TApplication app(argc, argv);
    // The program ends when its main window closes, whatever secondary windows are still open.
    app.setQuitOnLastWindowClosed(false);
    // Before anything of the folder is touched: its journal may belong to a copy that runs.
    const std::optional<ProgramFolderLock> folderLock = ClaimProgramFolder();
    if (!folderLock)
        return 1;

    TStartup startup(app.arguments());
    TfrmMain& main = startup.mainWindow();
    QObject::connect(&main, &TfrmMain::closed, &app,
                     [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); });

    // Ctrl+C, logout or shutdown: leave as "Выход" does, without asking, so that the placement and
    // the slot setup are saved. Modal loops in progress are left as well.
    TQuitSignals quitSignals;
    QObject::connect(&quitSignals, &TQuitSignals::quitRequested, &app, [&main](int) {
        main.CloseWithoutAsking();
        QCoreApplication::exit(0);
    });

    startup.showMainWindow();
    // Demonstrations and the CPU measurement start measuring as F5 does, without a keyboard.
    if (qEnvironmentVariableIntValue("MOMENTRIX_AUTOSTART") == 1)
        QTimer::singleShot(1000, &main, [&main] { main.menu_Start->trigger(); });
    return app.exec();
}
