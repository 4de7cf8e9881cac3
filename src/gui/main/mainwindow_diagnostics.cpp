// Commands that open the port diagnostics and the debug window, the forwarding of the port
// threads' events to the debug window and the long-run records of debug.dat.
#include "gui/main/mainwindow.h"

#include "core/diagnostics/debugfile.h"
#include "core/platform/oledate.h"
#include "gui/admin/debugwindow.h"
#include "gui/admin/diagnosticwindow.h"
#include "gui/main/startup.h"

void TfrmMain::menu_PortStateClick() {
    if (TfrmDiagnostic* diagnostic = AppWindows().frmDiagnostic)
        diagnostic->ShowForSlot(diagnostic->selectedSlot());
}

void TfrmMain::SpeedButton4Click() {
    if (TfrmDebug* debug = AppWindows().frmDebug) {
        debug->show();
        debug->raise();
        debug->activateWindow();
    }
}

void TfrmMain::OnPortEvent(std::int32_t code, std::int32_t number) {
    if (TfrmDebug* debug = AppWindows().frmDebug)
        debug->AddLogEvent(code, number);
}

void TfrmMain::AppendLongRunRecords() {
    TfrmDebug* debug = AppWindows().frmDebug;
    if (debug == nullptr || !IsLongDiagnosticRun(ExperimentStart(), OleNow()))
        return;
    for (int slot = 0; slot < kSlotCount; ++slot)
        debug->AppendDiagnosticRecord(slot); // nothing for a closed port
}
