#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>

// The role passwords of the installation: section "Access" of Settings.INI holds one Argon2id hash
// per protected role (DEVELOPER_HASH, ADMINISTRATOR_HASH). Nothing else about a password is kept.

QString AccessSection();                       // "Access"
QString RoleHashKey(std::uint8_t role);        // "DEVELOPER_HASH", "ADMINISTRATOR_HASH"; empty for Operator
QString RolePasswdArgument(std::uint8_t role); // "developer", "admin": what momentrix-cli passwd takes
// The role a passwd argument names, nullopt for anything but "admin" and "developer".
std::optional<std::uint8_t> RoleFromPasswdArgument(const QString& argument);

enum class RoleHashState {
    Absent,   // no key, or an empty one: the role has no password yet
    Unusable, // a text that is no hash this program checks (damaged or edited by hand)
    Usable,
};

QByteArray ReadRoleHash(std::uint8_t role);
RoleHashState ReadRoleHashState(std::uint8_t role);

// Writes the hash atomically, leaving the rest of the file as it was. Throws CSettingsWriteError.
void WriteRoleHash(std::uint8_t role, const QByteArray& hash);

// The login check of one protected role: the offered password against the stored hash. False for
// a role without a usable hash.
bool CheckRolePassword(std::uint8_t role, std::span<const char> password);
