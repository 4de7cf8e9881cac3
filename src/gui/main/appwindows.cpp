#include "gui/main/appwindows.h"

#include "core/settings/optionlists.h"
#include "gui/admin/aboutwindow.h"
#include "gui/admin/changeuser.h"
#include "gui/admin/comporterrwindow.h"
#include "gui/admin/debugwindow.h"
#include "gui/admin/diagnosticwindow.h"
#include "gui/admin/fileinfowindow.h"
#include "gui/admin/staterrorswindow.h"
#include "gui/main/mainwindow.h"
#include "gui/sensors/aboutsensorwindow.h"
#include "gui/sensors/calibrzerowindow.h"
#include "gui/sensors/sensorparamswindow.h"
#include "gui/settings/colorshemewindow.h"
#include "gui/settings/optionswindow.h"
#include "gui/settings/programoptionswindow.h"
#include "gui/settings/savethemewindow.h"
#include "gui/settings/selectfewportswindow.h"
#include "gui/settings/setlanguagewindow.h"

void CAppRoleTargets::ApplyMainRoleControls(std::uint8_t role) {
    if (TfrmMain* main = m_windows.frmMain)
        main->ApplyRoleControls(role);
}

void CAppRoleTargets::FillMainFilterList(FilterListForm form) {
    if (TfrmMain* main = m_windows.frmMain)
        main->SetFilterListEntries(FilterListEntries(form, main->UnitHertzText, main->NoFilterText));
}

void CAppRoleTargets::ShowRoleText(const QString& text) {
    if (TfrmMain* main = m_windows.frmMain)
        main->SetStatusText(0, text);
}

namespace {

// Deletes a window and clears its place, so no one reaches it while the next ones go.
template <class Window>
void destroy(Window*& window) {
    delete window;
    window = nullptr;
}

} // namespace

CAppWindows::~CAppWindows() {
    SAppWindows& w = m_windows;
    // Windows go in the reverse order of their creation, the main window last.
    destroy(w.frmAbout);
    destroy(w.frmSetLanguage);
    destroy(w.frmDiagnostic);
    // The error-flags window goes with the diagnostics window: opened from the port setup dialog,
    // both belong to that dialog from then on and must not outlive it.
    destroy(w.frmComPortErr);
    destroy(w.frmDebug);
    destroy(w.frmChangeUser);
    destroy(w.frmFileInfo);
    destroy(w.frmAboutSensor);
    destroy(w.frmStatErrors);
    // The port setup dialog writes the slot setup when it is destroyed.
    destroy(w.frmSelectFewPorts);
    destroy(w.frmSaveTheme);
    destroy(w.frmColorSheme);
    destroy(w.frmProgramOptions);
    destroy(w.frmCalibrZero);
    destroy(w.frmSensorParams);
    destroy(w.frmOptions);
    destroy(w.frmMain);
}

const SAppWindows& TfrmMain::appWindows() const {
    static const SAppWindows none;
    return m_appWindows ? *m_appWindows : none;
}
