#include "gui/admin/rolewiring.h"

#include <QPointer>

#include "core/role/rolerights.h"
#include "core/settings/optionlists.h"
#include "gui/main/mainwindow.h"
#include "gui/main/startup.h"

std::vector<int> RegisterWindowRoleHooks(TfrmMain& main) {
    std::vector<int> ids;
    QPointer<TfrmMain> window(&main);

    // The main window: administration menu, port errors item, Panel_Admin, Panel_Root.
    ids.push_back(RegisterRoleHook([window](std::uint8_t role, const SRoleRights&) {
        if (window)
            window->ApplyRoleControls(role);
    }));

    // The filter choice. The options dialog fills its own list and copies it to the main window's
    // filter box; until that dialog exists the main window's box gets the role's form directly.
    ids.push_back(RegisterRoleHook([window](std::uint8_t, const SRoleRights& rights) {
        if (!window)
            return;
        RecordFilterListForm(rights.filterList);
        window->SetFilterListEntries(
            FilterListEntries(rights.filterList, window->UnitHertzText, window->NoFilterText));
    }));

    // The port setup dialog's error buttons.
    ids.push_back(RegisterRoleHook(
        [](std::uint8_t, const SRoleRights& rights) { ShowPortErrorButtons(rights.portErrorButtons); }));

    // The colour dialog's Edit_Color: wired when that dialog exists.
    return ids;
}

void ShowPortErrorButtons(bool) {
    // The port setup dialog shows or hides Panel_Errors and sets its width; wired when it exists.
}
