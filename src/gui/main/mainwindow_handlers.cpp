// Handlers of the main window's commands and controls. Commands whose windows and models join the
// program later are connected already and do nothing until their owners fill them in.
#include "gui/main/mainwindow.h"

#include <QProgressBar>
#include <QTimer>

#include "gui/admin/aboutwindow.h"
#include "gui/admin/fileinfowindow.h"
#include "gui/main/startup.h"

// ---- file ----
// "Новый", "Открыть...", "Сохранить", "Сохранить как txt...": mainwindow_files.cpp.

void TfrmMain::menu_ExitClick() {
    close();
}

// ---- measurements (start and stop: measurementcontrol.cpp) ----
void TfrmMain::menu_SetSensorZeroClick() {}

// ---- settings ----
void TfrmMain::menu_OptionsClick() {}
void TfrmMain::menu_SelectPortClick() {}
void TfrmMain::menu_SelectSkinClick() {}
void TfrmMain::menu_SelectLanguageClick() {}
void TfrmMain::menu_AdministrationClick() {}

// ---- administration ----
void TfrmMain::MICalibrationClick() {}
void TfrmMain::menu_SensorParamsClick() {}
void TfrmMain::menu_PortStateClick() {}
void TfrmMain::SpeedButton4Click() {}

void TfrmMain::Menu_FileInfoClick() {
    if (TfrmFileInfo* info = AppWindows().frmFileInfo)
        info->show();
}

// ---- help (the manual: helpwindow.cpp) ----
void TfrmMain::menu_AboutSensorClick() {}

void TfrmMain::menu_AboutProgramClick() {
    if (TfrmAbout* about = AppWindows().frmAbout) {
        about->PrepareAbout();
        about->show();
        about->raise();
        about->activateWindow();
    }
}

// ---- chart navigation: chartnavigation.cpp ----

// ---- measurement control panel: measurementcontrol.cpp ----

// ---- raw recording ----
void TfrmMain::btn_StartRecordClick() {}
void TfrmMain::btn_ViewDataClick() {}
void TfrmMain::CSpinEditTimeChange() {}
void TfrmMain::OnRecordDone(std::int32_t, std::int32_t) {}
void TfrmMain::OnRecordProgress(std::int32_t, std::int32_t) {}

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

void TfrmMain::Timer_ExperimentTimer() {
    GaugeRecord->setValue(GaugeRecord->value() + 1);
}
