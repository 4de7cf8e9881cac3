// Handlers of the main window's commands and controls that belong to no area of their own, and an
// index of the files that hold the others.
#include "gui/main/mainwindow.h"

#include <QProgressBar>
#include <QTimer>

#include "gui/admin/aboutwindow.h"
#include "gui/admin/fileinfowindow.h"
#include "gui/main/appwindows.h"

// ---- file ----
// "Новый", "Открыть...", "Сохранить", "Сохранить как txt...": mainwindow_files.cpp.

void TfrmMain::menu_ExitClick() {
    close();
}

// ---- measurements (start and stop: measurementcontrol.cpp; zero setting: mainwindow_sensorwindows.cpp) ----

// ---- settings: mainwindow_settingswindows.cpp; language: mainwindow_language.cpp; login:
// mainwindow_roles.cpp ----

// ---- administration: sensor windows mainwindow_sensorwindows.cpp, calibration mainwindow_calibration.cpp,
//      port diagnostics mainwindow_diagnostics.cpp ----

void TfrmMain::Menu_FileInfoClick() {
    if (TfrmFileInfo* info = appWindows().frmFileInfo)
        info->show();
}

// ---- help (the manual: helpwindow.cpp) ----

void TfrmMain::menu_AboutProgramClick() {
    if (TfrmAbout* about = appWindows().frmAbout) {
        about->PrepareAbout();
        about->show();
        about->raise();
        about->activateWindow();
    }
}

// ---- chart navigation: chartnavigation.cpp ----

// ---- measurement control panel: measurementcontrol.cpp ----

// ---- raw recording: mainwindow_record.cpp ----

// ---- sensor connection: connection.cpp ----

// ---- timers (Timer_Alert belongs to the sound alert, which sets its repeat itself) ----
void TfrmMain::Timer_WaitIDTimer() {
    Gauge_WaitID->setValue(Gauge_WaitID->value() + Timer_WaitID->interval());
}
