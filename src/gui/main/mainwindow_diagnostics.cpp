// Commands that open the port diagnostics and the debug window.
#include "gui/main/mainwindow.h"

void TfrmMain::menu_PortStateClick() {}
void TfrmMain::SpeedButton4Click() {}
