// The calibration command.
#include "gui/main/mainwindow.h"

void TfrmMain::MICalibrationClick() {}
