// The raw-recording panel: start, progress, completion and the view of the burst.
#include "gui/main/mainwindow.h"

#include <QProgressBar>

void TfrmMain::btn_StartRecordClick() {}
void TfrmMain::btn_ViewDataClick() {}
void TfrmMain::CSpinEditTimeChange() {}
void TfrmMain::OnRecordDone(std::int32_t, std::int32_t) {}
void TfrmMain::OnRecordProgress(std::int32_t, std::int32_t) {}

void TfrmMain::Timer_ExperimentTimer() {
    GaugeRecord->setValue(GaugeRecord->value() + 1);
}
