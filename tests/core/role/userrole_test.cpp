/*
 * Checks how the first argument after the program name picks the start role, and how the role kept
 * for the whole process is set and read, which the second test must find still at its initial
 * value.
 */
#include "core/role/userrole.h"

#include <gtest/gtest.h>

namespace {
struct RoleCase {
    QStringList arguments;
    std::uint8_t role;
};
} // namespace

TEST(UserRole, OnlyTheExactFirstArgumentNamesTheStartRole) {
    const QString program = QStringLiteral("momentrix");
    // Matching is exact in case, spaces and position; whatever does not match falls back to
    // Operator, even an empty list.
    const RoleCase cases[] = {
        {{program}, Operator},
        {{}, Operator},
        {{program, "-root"}, Developer},
        {{program, "-admin"}, Administrator},
        {{program, "-user"}, Operator},
        {{program, "-USER"}, Operator},
        {{program, "-Root"}, Operator},
        {{program, "-admin "}, Operator},
        {{program, " -admin"}, Operator},
        {{program, "root"}, Operator},
        {{program, "-x", "-root"}, Operator}, // a switch as second argument is ignored
        {{program, "-admin", "-root"}, Administrator},
    };
    for (const RoleCase& c : cases)
        EXPECT_EQ(CommandLineRole(c.arguments), c.role) << c.arguments.join(' ').toStdString();
}

TEST(UserRole, StartsAsOperatorAndOnlyPasswordRolesNeedTheLogin) {
    EXPECT_EQ(CurrentUserRole(), Operator);
    SetCurrentUserRole(Administrator);
    EXPECT_EQ(CurrentUserRole(), Administrator);
    // 7 is no known role and reads back as Operator, which also leaves the shared role as this
    // test found it.
    SetCurrentUserRole(7);
    EXPECT_EQ(CurrentUserRole(), Operator);
    EXPECT_TRUE(RoleNeedsPassword(Developer));
    EXPECT_TRUE(RoleNeedsPassword(Administrator));
    EXPECT_FALSE(RoleNeedsPassword(Operator));
}
