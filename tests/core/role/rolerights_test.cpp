/*
 * Checks the rights that follow from a role and the hooks that pass them on. RoleRights turns a
 * role number into a set of flags and a filter list form, and ApplyRoleHooks calls the registered
 * functions with the role and those rights. Registered hooks outlast a call, so each one stays
 * active until it is unregistered by the number it was given.
 */
#include "core/role/rolerights.h"

#include "core/role/userrole.h"

#include <gtest/gtest.h>

#include <vector>

TEST(RoleRights, TheRightsTable) {
    using Row = bool SRoleRights::*;
    // Each row pairs a flag, held as a member pointer, with its expected value for the three
    // roles, so one loop checks them all.
    const struct {
        const char* control;
        Row row;
        bool developer, administrator, op;
    } table[] = {
        {"menu_MenuAdministration", &SRoleRights::administrationMenu, true, true, false},
        {"menu_PortState", &SRoleRights::portState, true, true, false},
        {"menu_SetSensorZero", &SRoleRights::setSensorZero, true, true, true},
        {"Panel_Admin", &SRoleRights::panelAdmin, true, true, false},
        {"Panel_Root", &SRoleRights::panelRoot, true, false, false},
        {"Edit_Color", &SRoleRights::colorNumber, true, false, false},
        {"Panel_Errors", &SRoleRights::portErrorButtons, true, true, false},
    };
    for (const auto& r : table) {
        EXPECT_EQ(RoleRights(Developer).*r.row, r.developer) << r.control;
        EXPECT_EQ(RoleRights(Administrator).*r.row, r.administrator) << r.control;
        EXPECT_EQ(RoleRights(Operator).*r.row, r.op) << r.control;
        EXPECT_EQ(RoleRights(200).*r.row, r.op) << r.control; // no role: the Operator's rights
    }
    EXPECT_EQ(RoleRights(Developer).filterList, FilterListForm::Full);
    EXPECT_EQ(RoleRights(Administrator).filterList, FilterListForm::Full);
    EXPECT_EQ(RoleRights(Operator).filterList, FilterListForm::Short);
}

TEST(RoleRights, HooksRunInOrderWithTheRightsUntilUnregistered) {
    std::vector<int> calls;
    const int first = RegisterRoleHook(
        [&](std::uint8_t role, const SRoleRights& rights) { calls.push_back(role * 10 + rights.panelRoot); });
    const int second = RegisterRoleHook([&](std::uint8_t, const SRoleRights&) { calls.push_back(-1); });
    ApplyRoleHooks(Developer);
    UnregisterRoleHook(first);
    ApplyRoleHooks(Administrator);
    // Both hooks refer to the local calls vector, so they must be gone before the test ends.
    UnregisterRoleHook(second);
    ApplyRoleHooks(Operator);
    // The 1 is role 0 × 10 plus panelRoot for Developer, followed by -1 from the second hook.
    // Administrator reaches just the second hook, and Operator none.
    EXPECT_EQ(calls, (std::vector<int>{1, -1, -1}));
}
