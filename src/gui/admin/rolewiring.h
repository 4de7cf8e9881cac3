#pragma once

#include <vector>

class TfrmMain;

// Which window applies which rows of the role rights (core/role/rolerights.h). Registers one role
// hook per window that exists when the login dialog is created and returns their ids; the login
// dialog unregisters them when it goes away.
std::vector<int> RegisterWindowRoleHooks(TfrmMain& main);

// The port setup dialog's column of "Ошибки >>" buttons, when that dialog exists.
void ShowPortErrorButtons(bool visible);
