/*
 * Keeps the process's current role in one variable and translates roles from command-line switches
 * and to display names. Unknown input falls back to Operator, the role with the fewest rights.
 */
#include "core/role/userrole.h"

namespace {
std::uint8_t g_currentRole = Operator;
} // namespace

std::uint8_t CurrentUserRole() {
    return g_currentRole;
}

void SetCurrentUserRole(std::uint8_t role) {
    // Bytes above 2 are stored as Operator, so 7 becomes 2.
    g_currentRole = role <= Operator ? role : std::uint8_t(Operator);
}

std::uint8_t RoleFromSwitch(const QString& argument) {
    if (argument == QLatin1String("-root"))
        return Developer;
    if (argument == QLatin1String("-admin"))
        return Administrator;
    return Operator;
}

std::uint8_t CommandLineRole(const QStringList& arguments) {
    // Element 0 is the program name; the size test keeps at(1) in range.
    return arguments.size() >= 2 ? RoleFromSwitch(arguments.at(1)) : std::uint8_t(Operator);
}

bool RoleNeedsPassword(std::uint8_t role) {
    return role == Developer || role == Administrator;
}

QString RoleDefaultName(std::uint8_t role) {
    switch (role) {
    case Developer:
        return QStringLiteral("Разработчик");
    case Administrator:
        return QStringLiteral("Администратор");
    default:
        return QStringLiteral("Оператор");
    }
}
