// Commands that open the settings windows: options, port setup, colour themes.
#include "gui/main/mainwindow.h"

void TfrmMain::menu_OptionsClick() {}
void TfrmMain::menu_SelectPortClick() {}
void TfrmMain::menu_SelectSkinClick() {}
