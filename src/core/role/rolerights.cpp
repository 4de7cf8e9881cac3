/*
 * Maps a role byte to its set of rights and passes both to the registered hooks. The hooks live in
 * one process-wide list that registering, unregistering and applying share, with no locking.
 */
#include "core/role/rolerights.h"

#include <utility>
#include <vector>

#include "core/role/userrole.h"

namespace {

struct SRegisteredHook {
    int id;
    RoleHook hook;
};

// Built on first use, so a hook registered during static initialisation finds a ready list.
std::vector<SRegisteredHook>& hooks() {
    static std::vector<SRegisteredHook> list;
    return list;
}

} // namespace

SRoleRights RoleRights(std::uint8_t role) {
    SRoleRights rights;
    if (role == Developer || role == Administrator) {
        rights.administrationMenu = true;
        rights.portState = true;
        rights.panelAdmin = true;
        rights.portErrorButtons = true;
        rights.labNetwork = true;
        rights.filterList = FilterListForm::Full;
    }
    if (role == Developer) {
        rights.panelRoot = true;
        rights.colorNumber = true;
    }
    return rights;
}

int RegisterRoleHook(RoleHook hook) {
    static int nextId = 0;
    // Ids start at 1 and are not reused after a hook is removed.
    const int id = ++nextId;
    hooks().push_back({id, std::move(hook)});
    return id;
}

void UnregisterRoleHook(int id) {
    std::erase_if(hooks(), [id](const SRegisteredHook& h) { return h.id == id; });
}

void ApplyRoleHooks(std::uint8_t role) {
    const SRoleRights rights = RoleRights(role);
    // A hook may register or unregister others; run over a copy.
    const std::vector<SRegisteredHook> current = hooks();
    // Because of the copy, a hook removed during this pass is still called in it, and one added
    // waits for the next.
    for (const SRegisteredHook& h : current)
        h.hook(role, rights);
}
