// Commands that open the port diagnostics and the debug window, the forwarding of the port
// threads' events to the debug window and the long-run records of debug.dat.
#include "gui/main/mainwindow.h"

#include "core/diagnostics/debugfile.h"
#include "core/platform/oledate.h"
#include "core/role/userrole.h"
#include "gui/admin/debugwindow.h"
#include "gui/admin/diagnosticwindow.h"
#include "gui/main/appwindows.h"

void TfrmMain::menu_PortStateClick() {
    // The rights hide the item from the Operator; the command checks the role itself as well, so no
    // other way to the action (a shortcut, a direct trigger) gets around them.
    if (CurrentUserRole() == Operator)
        return;
    if (TfrmDiagnostic* diagnostic = appWindows().frmDiagnostic)
        diagnostic->ShowForSlot(diagnostic->selectedSlot());
}

void TfrmMain::SpeedButton4Click() {
    if (CurrentUserRole() != Developer) // the "Debug" button is the Developer's alone
        return;
    if (TfrmDebug* debug = appWindows().frmDebug) {
        debug->show();
        debug->raise();
        debug->activateWindow();
    }
}

void TfrmMain::OnPortEvent(std::int32_t code, std::int32_t number) {
    if (TfrmDebug* debug = appWindows().frmDebug)
        debug->AddLogEvent(code, number);
}

void TfrmMain::AppendLongRunRecords() {
    TfrmDebug* debug = appWindows().frmDebug;
    if (debug == nullptr || !IsLongDiagnosticRun(ExperimentStart(), OleNow()))
        return;
    for (int slot = 0; slot < kSlotCount; ++slot)
        debug->AppendDiagnosticRecord(slot); // nothing for a closed port
}
