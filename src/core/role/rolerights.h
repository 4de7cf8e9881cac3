#pragma once

#include <cstdint>
#include <functional>

#include "core/settings/optionlists.h"

// What each role may see, in one table. Every window whose controls the role decides registers a
// hook that applies its own rows; the login dialog runs the hooks whenever a role is entered.
struct SRoleRights {
    bool administrationMenu = false; // menu_MenuAdministration with its three items
    bool portState = false;          // menu_PortState (the diagnostics window)
    bool setSensorZero = true;       // menu_SetSensorZero: every role may set the zero
    bool panelAdmin = false;         // spacer Panel_Admin of the main tool bar
    bool panelRoot = false;          // Panel_Root with the "Debug" button
    bool colorNumber = false;        // Edit_Color of the colour dialog
    bool portErrorButtons = false;   // the "Ошибки >>" column of the port setup dialog
    bool labNetwork = false;         // the lab broker's settings in the program settings window
    FilterListForm filterList = FilterListForm::Short; // the options dialog's filter choice
};

// Developer: everything; Administrator: all but Panel_Root and Edit_Color; Operator: only the
// zero setting and the short filter list. Any other byte gets the Operator's rights.
SRoleRights RoleRights(std::uint8_t role);

// A window's share of the rights: called with the role entered and its rights.
using RoleHook = std::function<void(std::uint8_t role, const SRoleRights& rights)>;
// Hooks run in the order they registered. The id is for UnregisterRoleHook.
int RegisterRoleHook(RoleHook hook);
void UnregisterRoleHook(int id);
// Runs every registered hook with the role's rights.
void ApplyRoleHooks(std::uint8_t role);
