/*
 * Matches the typed name against the role names and reads a protected role's hash once, so that a
 * missing or damaged hash is told apart from a wrong password.
 */
#include "core/access/logincheck.h"

#include "core/access/accesssettings.h"
#include "core/access/passwordhash.h"
#include "core/role/userrole.h"

SLoginOutcome CheckLogin(const QString& name, const std::array<QString, 3>& names,
                         std::span<const char> password) {
    SLoginOutcome outcome;
    for (std::uint8_t role : {std::uint8_t(Developer), std::uint8_t(Administrator)}) {
        if (name != names[role])
            continue;
        const QByteArray hash = ReadRoleHash(role);
        if (!IsUsableHash(hash))
            outcome.notProvisioned = role;
        else if (VerifyPassword(hash, password))
            outcome.role = role;
    }
    // This replaces a protected role entered above but leaves notProvisioned as it is, so both
    // fields can be set.
    if (name == names[Operator])
        outcome.role = Operator;
    return outcome;
}
