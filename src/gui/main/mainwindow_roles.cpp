// The login command.
#include "gui/main/mainwindow.h"

#include "gui/admin/changeuser.h"
#include "gui/main/appwindows.h"

void TfrmMain::menu_AdministrationClick() {
    // The login window's pointer may be null; the command then does nothing.
    if (TfrmChangeUser* login = appWindows().frmChangeUser)
        login->exec();
}
