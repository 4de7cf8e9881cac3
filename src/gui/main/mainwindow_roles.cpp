// The login command.
#include "gui/main/mainwindow.h"

void TfrmMain::menu_AdministrationClick() {}
