#pragma once

#include <cstdint>
#include <vector>

#include <QString>

#include "core/settings/optionlists.h"

class TfrmColorSheme;
class TfrmComPortErr;
class TfrmDebug;
class TfrmDiagnostic;
class TfrmOptions;
class TfrmSelectFewPorts;
class TfrmStatErrors;

// What the role rights reach outside the login dialog: the main window's controls, filter box and
// status bar, and the windows a role decides. The windows are asked for each time a role is entered
// (some are made after the login dialog); a window that does not exist is null.
class IRoleTargets {
public:
    virtual ~IRoleTargets() = default;

    // The main window's controls the role decides: administration menu, port errors item,
    // Panel_Admin, Panel_Root.
    virtual void ApplyMainRoleControls(std::uint8_t role) = 0;
    // The main window's filter box filled with the entries of a filter list form; only used where
    // no options dialog exists, which fills the box itself.
    virtual void FillMainFilterList(FilterListForm form) = 0;
    // Status-bar panel 0 of the main window: the role in force.
    virtual void ShowRoleText(const QString& text) = 0;

    virtual TfrmOptions* OptionsDialog() const = 0;
    virtual TfrmColorSheme* ColourDialog() const = 0;
    virtual TfrmSelectFewPorts* PortSetupDialog() const = 0;
    virtual TfrmStatErrors* ErrorStatisticsWindow() const = 0;
    virtual TfrmDebug* DebugWindow() const = 0;
    virtual TfrmDiagnostic* DiagnosticWindow() const = 0;
    virtual TfrmComPortErr* PortErrorFlagsWindow() const = 0;

protected:
    IRoleTargets() = default;
    IRoleTargets(const IRoleTargets&) = default;
    IRoleTargets& operator=(const IRoleTargets&) = default;
};

// Which window applies which rows of the role rights (core/role/rolerights.h). Registers one role
// hook per window and returns their ids; the login dialog unregisters them when it goes away. The
// targets must outlive the hooks.
std::vector<int> RegisterWindowRoleHooks(IRoleTargets& targets);
