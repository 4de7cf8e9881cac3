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

// ---- measurements ----
void TfrmMain::menu_StartClick() {}

void TfrmMain::menu_StopClick() {
    StopMeasurement(true);
}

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

// ---- help ----
void TfrmMain::menu_HelpClick() {}
void TfrmMain::menu_AboutSensorClick() {}

void TfrmMain::menu_AboutProgramClick() {
    if (TfrmAbout* about = AppWindows().frmAbout) {
        about->PrepareAbout();
        about->show();
        about->raise();
        about->activateWindow();
    }
}

// ---- chart navigation (the chart controller's operations) ----
void TfrmMain::btn_FirstPageClick() {}
void TfrmMain::btn_PreviousPageClick() {}
void TfrmMain::btn_NextPageClick() {}
void TfrmMain::btn_LastPageClick() {}
void TfrmMain::btn_ZoomInClick() {}
void TfrmMain::btn_ZoomOutClick() {}
void TfrmMain::btn_ZoomInVertikClick() {}
void TfrmMain::btn_ZoomOutVertikClick() {}
void TfrmMain::btn_ZoomOnePageClick() {}
void TfrmMain::btn_ZoomInitClick() {}
void TfrmMain::CB_GridClick() {}
void TfrmMain::RB_VisibleMomentClick() {}
void TfrmMain::RB_VisibleFreqClick() {}
void TfrmMain::RB_VisiblePowerClick() {}

// ---- measurement control panel ----
void TfrmMain::CB_IncreaseCapacityClick() {}
void TfrmMain::ComboBoxPeriodMomentChange() {}
void TfrmMain::LB_FilterChange() {}

// ---- raw recording ----
void TfrmMain::btn_StartRecordClick() {}
void TfrmMain::btn_ViewDataClick() {}
void TfrmMain::CSpinEditTimeChange() {}
void TfrmMain::OnRecordDone(std::int32_t, std::int32_t) {}
void TfrmMain::OnRecordProgress(std::int32_t, std::int32_t) {}

// ---- sensor connection ----
void TfrmMain::OnPortLost(std::int32_t, std::int32_t) {}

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
