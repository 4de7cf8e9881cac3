/*
 * Stores a password hash for each protected role in the settings file and checks offered passwords
 * against it. RoleHashKey turns a role into its key, and ReadRoleHash is the one way to the stored
 * text, for the state query and the password check alike. What counts as a usable hash is decided
 * by IsUsableHash.
 */
#include "core/access/accesssettings.h"

#include "core/access/passwordhash.h"
#include "core/role/userrole.h"
#include "core/settings/inifile.h"
#include "core/settings/settings.h"

QString AccessSection() {
    return QStringLiteral("Access");
}

// The empty key makes ReadRoleHash return nothing, so another role reads as Absent and its
// password check fails.
QString RoleHashKey(std::uint8_t role) {
    switch (role) {
    case Developer:
        return QStringLiteral("DEVELOPER_HASH");
    case Administrator:
        return QStringLiteral("ADMINISTRATOR_HASH");
    default:
        return {};
    }
}

QString RolePasswdArgument(std::uint8_t role) {
    switch (role) {
    case Developer:
        return QStringLiteral("developer");
    case Administrator:
        return QStringLiteral("admin");
    default:
        return {};
    }
}

std::optional<std::uint8_t> RoleFromPasswdArgument(const QString& argument) {
    for (std::uint8_t role : {std::uint8_t(Developer), std::uint8_t(Administrator)})
        if (argument == RolePasswdArgument(role))
            return role;
    return std::nullopt;
}

QByteArray ReadRoleHash(std::uint8_t role) {
    const QString key = RoleHashKey(role);
    if (key.isEmpty())
        return {};
    const QString text = CIniFile(SettingsPath()).readString(AccessSection(), key, QString());
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return QByteArray(1, '\x7f'); // no hash has such a character: reads as unusable
    return text.toLatin1();
}

RoleHashState ReadRoleHashState(std::uint8_t role) {
    const QByteArray hash = ReadRoleHash(role);
    if (hash.isEmpty())
        return RoleHashState::Absent;
    return IsUsableHash(hash) ? RoleHashState::Usable : RoleHashState::Unusable;
}

// Call this for Developer or Administrator, the roles that have a key.
void WriteRoleHash(std::uint8_t role, const QByteArray& hash) {
    CIniFile(SettingsPath()).writeString(AccessSection(), RoleHashKey(role), QString::fromLatin1(hash));
}

bool CheckRolePassword(std::uint8_t role, std::span<const char> password) {
    return VerifyPassword(ReadRoleHash(role), password);
}
