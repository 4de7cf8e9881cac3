// Handlers of the main window's commands and controls. Commands whose windows and models join the
// program later are connected already and do nothing until their owners fill them in.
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

// ---- timers ----
void TfrmMain::Timer_AlertTimer() {
    // The first tick comes 10 ms after the alert starts the timer, the following ones once a second;
    // each calls the sound alert's tick.
    Timer_Alert->setInterval(1000);
}

void TfrmMain::Timer_WaitIDTimer() {
    Gauge_WaitID->setValue(Gauge_WaitID->value() + Timer_WaitID->interval());
}
