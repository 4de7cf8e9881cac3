#include "gui/admin/rolewiring.h"

#include <QPointer>

#include "core/role/rolerights.h"
#include "gui/admin/comporterrwindow.h"
#include "gui/admin/debugwindow.h"
#include "gui/admin/diagnosticwindow.h"
#include "gui/admin/staterrorswindow.h"
#include "gui/settings/colorshemewindow.h"
#include "gui/settings/optionswindow.h"
#include "gui/settings/selectfewportswindow.h"

std::vector<int> RegisterWindowRoleHooks(IRoleTargets& targets) {
    std::vector<int> ids;
    IRoleTargets* to = &targets;

    // The main window: administration menu, port errors item, Panel_Admin, Panel_Root.
    ids.push_back(
        RegisterRoleHook([to](std::uint8_t role, const SRoleRights&) { to->ApplyMainRoleControls(role); }));

    // The filter choice. The options dialog fills its own list and copies it to the main window's
    // filter box; without that dialog the main window's box gets the role's form directly.
    QPointer<TfrmOptions> options(targets.OptionsDialog());
    const bool hasOptions = targets.OptionsDialog() != nullptr;
    ids.push_back(RegisterRoleHook([to, options, hasOptions](std::uint8_t, const SRoleRights& rights) {
        if (hasOptions) {
            if (!options)
                return;
            if (rights.filterList == FilterListForm::Full)
                options->FillFilterListFull();
            else
                options->FillFilterListShort();
            return;
        }
        RecordFilterListForm(rights.filterList);
        to->FillMainFilterList(rights.filterList);
    }));

    // The port setup dialog's "Ошибки >>" column.
    ids.push_back(RegisterRoleHook([to](std::uint8_t, const SRoleRights& rights) {
        if (TfrmSelectFewPorts* ports = to->PortSetupDialog())
            ports->ShowPortErrorButtons(rights.portErrorButtons);
    }));

    // The colour dialog's Edit_Color.
    QPointer<TfrmColorSheme> colours(targets.ColourDialog());
    ids.push_back(RegisterRoleHook([colours](std::uint8_t, const SRoleRights& rights) {
        if (colours)
            colours->ShowColorValue(rights.colorNumber);
    }));

    // Windows a role may not open are closed when it is entered: a role dropped while they were
    // open must not keep their use. The debug window with its statistics is the Developer's, the
    // diagnostics and error-flags windows need the port errors item.
    // They are created after the login dialog, so they are looked up when a role is entered.
    ids.push_back(RegisterRoleHook([to](std::uint8_t, const SRoleRights& rights) {
        TfrmDebug* debug = to->DebugWindow();
        TfrmStatErrors* statistics = to->ErrorStatisticsWindow();
        TfrmDiagnostic* diagnostic = to->DiagnosticWindow();
        TfrmComPortErr* flags = to->PortErrorFlagsWindow();
        if (!rights.panelRoot) {
            if (statistics && statistics->isVisible())
                statistics->reject();
            if (debug)
                debug->hide();
        }
        if (!rights.portState) {
            if (flags)
                flags->hide();
            if (diagnostic)
                diagnostic->hide();
        }
    }));
    return ids;
}
