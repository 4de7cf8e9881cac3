// The login command.
#include "gui/main/mainwindow.h"

#include "gui/admin/changeuser.h"
#include "gui/main/startup.h"

void TfrmMain::menu_AdministrationClick() {
    if (TfrmChangeUser* login = AppWindows().frmChangeUser)
        login->exec();
}
