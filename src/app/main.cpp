// Momentrix: start-up, message loop, shutdown.
#include <QAction>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>
#include <utility>

#include "gui/common/application.h"
#include "gui/main/folderclaim.h"
#include "gui/main/mainwindow.h"
#include "gui/common/messagebox.h"
#include "gui/main/quitsignals.h"
#include "gui/main/startup.h"
#include "usage.h"

int main(int argc, char* argv[]) {
    // Asked for its usage or version, the program answers before it needs a display.
    if (const std::optional<int> answered = AnswerWithoutWindow(argc, argv))
        return *answered;
    CApplication app(argc, argv);
    // The program ends when its main window closes, whatever secondary windows are still open.
    app.setQuitOnLastWindowClosed(false);
    // Before anything of the folder is touched: its journal may belong to a copy that runs.
    const std::optional<CProgramFolderLock> folderLock = ClaimProgramFolder();
    if (!folderLock)
        return 1;

    CStartup startup(app.arguments());
    TfrmMain& main = startup.mainWindow();
    QObject::connect(&main, &TfrmMain::closed, &app,
                     [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); });

    // Ctrl+C, logout or shutdown: leave as "Выход" does but without asking, so that the placement and
    // the slot setup are saved; readings no file holds stay in the journal for the next start. Modal
    // loops in progress are left as well, and no box is shown from here on. Whatever still holds the
    // program up (a hung device, a slow disk) is cut short 2 s after the signal: the journal has
    // synced by then at the latest.
    bool quitting = false;
    CQuitSignals quitSignals;
    QObject::connect(&quitSignals, &CQuitSignals::quitRequested, &app, [&main, &quitting](int) {
        if (std::exchange(quitting, true))
            return;
        SendMessagesToStandardError();
        std::thread([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1800));
            std::fputs("momentrix: shutdown took too long, ending now\n", stderr);
            std::_Exit(0);
        }).detach();
        main.CloseWithoutAsking();
        QCoreApplication::exit(0);
    });

    startup.showMainWindow();
    // A signal during the start (while the recovery question was open, say) ends the program here:
    // the event loop would not see the request made before it ran.
    if (quitting)
        return 0;
    // Demonstrations and the CPU measurement start measuring as F5 does, without a keyboard.
    if (qEnvironmentVariableIntValue("MOMENTRIX_AUTOSTART") == 1)
        QTimer::singleShot(1000, &main, [&main] { main.TriggerStart(); });
    return app.exec();
}
