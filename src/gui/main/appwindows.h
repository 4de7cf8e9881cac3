#pragma once

#include "gui/admin/rolewiring.h"

class TfrmMain;
class TfrmOptions;
class TfrmComPortErr;
class TfrmSensorParams;
class TfrmCalibrZero;
class TfrmProgramOptions;
class TfrmColorSheme;
class TfrmSaveTheme;
class TfrmSelectFewPorts;
class TfrmStatErrors;
class TfrmAboutSensor;
class TfrmAbout;
class TfrmFileInfo;
class TfrmChangeUser;
class TfrmDebug;
class TfrmDiagnostic;
class TfrmSetLanguage;

// The program's windows as the main window reaches them to open one: null where a window does not
// exist. The pointers own nothing (CAppWindows owns the windows of a running program).
struct SAppWindows {
    TfrmMain* frmMain = nullptr;
    TfrmOptions* frmOptions = nullptr;
    TfrmComPortErr* frmComPortErr = nullptr;
    TfrmSensorParams* frmSensorParams = nullptr;
    TfrmCalibrZero* frmCalibrZero = nullptr;
    TfrmProgramOptions* frmProgramOptions = nullptr;
    TfrmColorSheme* frmColorSheme = nullptr;
    TfrmSaveTheme* frmSaveTheme = nullptr;
    TfrmSelectFewPorts* frmSelectFewPorts = nullptr;
    TfrmStatErrors* frmStatErrors = nullptr;
    TfrmAboutSensor* frmAboutSensor = nullptr;
    TfrmFileInfo* frmFileInfo = nullptr;
    TfrmChangeUser* frmChangeUser = nullptr;
    TfrmDebug* frmDebug = nullptr;
    TfrmDiagnostic* frmDiagnostic = nullptr;
    TfrmSetLanguage* frmSetLanguage = nullptr;
    TfrmAbout* frmAbout = nullptr;
};

// The role rights' view of a set of windows (rolewiring.h): the main window's role controls, filter
// box and status bar, and the other windows as the set holds them when a role is entered.
class CAppRoleTargets final : public IRoleTargets {
public:
    // windows: kept by the caller for the life of this object.
    explicit CAppRoleTargets(const SAppWindows& windows) : m_windows(windows) {}

    void ApplyMainRoleControls(std::uint8_t role) override;
    void FillMainFilterList(FilterListForm form) override;
    void ShowRoleText(const QString& text) override;
    TfrmOptions* OptionsDialog() const override { return m_windows.frmOptions; }
    TfrmColorSheme* ColourDialog() const override { return m_windows.frmColorSheme; }
    TfrmSelectFewPorts* PortSetupDialog() const override { return m_windows.frmSelectFewPorts; }
    TfrmStatErrors* ErrorStatisticsWindow() const override { return m_windows.frmStatErrors; }
    TfrmDebug* DebugWindow() const override { return m_windows.frmDebug; }
    TfrmDiagnostic* DiagnosticWindow() const override { return m_windows.frmDiagnostic; }
    TfrmComPortErr* PortErrorFlagsWindow() const override { return m_windows.frmComPortErr; }

private:
    const SAppWindows& m_windows;
};

// The owner of the program's windows. CStartup makes them into it, in a fixed order, and hands it
// (or the part of it they need) to the windows that reach others; its end destroys them in the
// reverse order, the main window last.
class CAppWindows final {
public:
    CAppWindows() = default;
    ~CAppWindows();
    CAppWindows(const CAppWindows&) = delete;
    CAppWindows& operator=(const CAppWindows&) = delete;

    // Filled as each window is made; what the main window reaches.
    SAppWindows& windows() { return m_windows; }
    const SAppWindows& windows() const { return m_windows; }
    // What the login dialog's role rights reach.
    IRoleTargets& roleTargets() { return m_roleTargets; }

private:
    SAppWindows m_windows;
    CAppRoleTargets m_roleTargets{m_windows};
};
