// Commands that open the sensor windows: parameters, zero setting, the about-sensor card.
#include "gui/main/mainwindow.h"

void TfrmMain::menu_SensorParamsClick() {}
void TfrmMain::menu_SetSensorZeroClick() {}
void TfrmMain::menu_AboutSensorClick() {}
