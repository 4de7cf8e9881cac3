#include "gui/admin/rolewiring.h"

#include <QPointer>

#include "core/role/rolerights.h"
#include "core/settings/optionlists.h"
#include "gui/admin/comporterrwindow.h"
#include "gui/admin/debugwindow.h"
#include "gui/admin/diagnosticwindow.h"
#include "gui/admin/staterrorswindow.h"
#include "gui/main/mainwindow.h"
#include "gui/main/startup.h"
#include "gui/settings/colorshemewindow.h"
#include "gui/settings/optionswindow.h"
#include "gui/settings/selectfewportswindow.h"

std::vector<int> RegisterWindowRoleHooks(TfrmMain& main) {
    std::vector<int> ids;
    QPointer<TfrmMain> window(&main);
    const SAppWindows& w = AppWindows();

    // The main window: administration menu, port errors item, Panel_Admin, Panel_Root.
    ids.push_back(RegisterRoleHook([window](std::uint8_t role, const SRoleRights&) {
        if (window)
            window->ApplyRoleControls(role);
    }));

    // The filter choice. The options dialog fills its own list and copies it to the main window's
    // filter box; without that dialog the main window's box gets the role's form directly.
    QPointer<TfrmOptions> options(w.frmOptions);
    const bool hasOptions = w.frmOptions != nullptr;
    ids.push_back(RegisterRoleHook([window, options, hasOptions](std::uint8_t, const SRoleRights& rights) {
        if (hasOptions) {
            if (!options)
                return;
            if (rights.filterList == FilterListForm::Full)
                options->FillFilterListFull();
            else
                options->FillFilterListShort();
            return;
        }
        if (!window)
            return;
        RecordFilterListForm(rights.filterList);
        window->SetFilterListEntries(
            FilterListEntries(rights.filterList, window->UnitHertzText, window->NoFilterText));
    }));

    // The port setup dialog's "Ошибки >>" column.
    ids.push_back(RegisterRoleHook(
        [](std::uint8_t, const SRoleRights& rights) { ShowPortErrorButtons(rights.portErrorButtons); }));

    // The colour dialog's Edit_Color.
    QPointer<TfrmColorSheme> colours(w.frmColorSheme);
    ids.push_back(RegisterRoleHook([colours](std::uint8_t, const SRoleRights& rights) {
        if (colours)
            colours->ShowColorValue(rights.colorNumber);
    }));

    // Windows a role may not open are closed when it is entered: a role dropped while they were
    // open must not keep their use. The debug window with its statistics is the Developer's, the
    // diagnostics and error-flags windows need the port errors item.
    // They are created after the login dialog, so they are looked up when a role is entered.
    ids.push_back(RegisterRoleHook([](std::uint8_t, const SRoleRights& rights) {
        const SAppWindows& windows = AppWindows();
        TfrmDebug* debug = windows.frmDebug;
        TfrmStatErrors* statistics = windows.frmStatErrors;
        TfrmDiagnostic* diagnostic = windows.frmDiagnostic;
        TfrmComPortErr* flags = windows.frmComPortErr;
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

void ShowPortErrorButtons(bool visible) {
    if (TfrmSelectFewPorts* ports = AppWindows().frmSelectFewPorts)
        ports->ShowPortErrorButtons(visible);
}
