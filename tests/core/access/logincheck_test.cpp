/*
 * Checks how CheckLogin turns a typed role name and password into a role, against password hashes
 * kept in the settings file of a temporary home. The fixture's provision() hashes a password and
 * stores it under a role. Each test then calls CheckLogin with the name, the array of role names
 * and the password bytes, and reads two optionals: the role entered, and the protected role that
 * has no usable hash. Some tests also edit Settings.INI or the stored hash directly, to show that
 * damaged text lets nobody in.
 */
#include "core/access/logincheck.h"

#include "core/access/accesssettings.h"
#include "core/access/passwordhash.h"
#include "core/role/userrole.h"
#include "support/temphome.h"

#include <string_view>

namespace {

// The span borrows the text, so the text must outlive the call. Its length leaves out the
// literal's closing NUL, and "" becomes an empty span.
std::span<const char> bytes(std::string_view text) {
    return {text.data(), text.size()};
}

class LoginCheckTest : public CTempHomeTest {
protected:
    // A failed ASSERT here leaves only this helper: the test is marked failed but runs on with no
    // hash stored for the role.
    void provision(std::uint8_t role, std::string_view password) {
        const CExpected<QByteArray> hash = HashPassword(bytes(password), InteractiveHashLimits());
        ASSERT_TRUE(hash.has_value());
        WriteRoleHash(role, *hash);
    }

    // The position in the array is the role number, which is why names[Administrator] works;
    // reordering the names would give them to other roles.
    const std::array<QString, 3> names{QStringLiteral("Разработчик"), QStringLiteral("Администратор"),
                                       QStringLiteral("Оператор")};
};

} // namespace

TEST_F(LoginCheckTest, EachRoleByItsNameAndPassword) {
    provision(Developer, "1111");
    provision(Administrator, "2222");
    const struct {
        const char* name;
        std::string_view password;
        std::optional<std::uint8_t> role;
    } cases[] = {
        {"Разработчик", "1111", Developer},       {"Разработчик", "2222", std::nullopt},
        {"Администратор", "2222", Administrator}, {"Администратор", "1111", std::nullopt},
        {"Администратор", "", std::nullopt},      {"Оператор", "", Operator},
        {"Оператор", "whatever", Operator},       {"оператор", "", std::nullopt}, // case counts
        {"Оператор ", "", std::nullopt},                                          // no trimming
        {"Developer", "1111", std::nullopt},      {"", "", std::nullopt},
    };
    for (const auto& c : cases) {
        const SLoginOutcome outcome = CheckLogin(QString::fromUtf8(c.name), names, bytes(c.password));
        EXPECT_EQ(outcome.role, c.role) << c.name << " / " << c.password;
        // A wrong password and an unknown name must both leave this empty, since both protected
        // roles have a hash. The check is for presence, not for the number held.
        EXPECT_FALSE(outcome.notProvisioned) << c.name;
    }
}

TEST_F(LoginCheckTest, AProtectedRoleWithoutUsablePasswordCannotBeEntered) {
    provision(Developer, "1111");
    SLoginOutcome outcome = CheckLogin(names[Administrator], names, bytes(""));
    EXPECT_FALSE(outcome.role);
    EXPECT_EQ(outcome.notProvisioned, std::optional<std::uint8_t>(Administrator));
    EXPECT_EQ(ReadRoleHashState(Administrator), RoleHashState::Absent);

    // A hash edited by hand is as good as none, and says so.
    home.write(QStringLiteral("Settings.INI"), "[Access]\r\nADMINISTRATOR_HASH=0000\r\n");
    // The text 0000 is no Argon2id hash, so the state is Unusable and not Absent. Typing 0000 must
    // fail as well: the stored text is not compared as a plain password.
    EXPECT_EQ(ReadRoleHashState(Administrator), RoleHashState::Unusable);
    outcome = CheckLogin(names[Administrator], names, bytes("0000"));
    EXPECT_FALSE(outcome.role);
    EXPECT_EQ(outcome.notProvisioned, std::optional<std::uint8_t>(Administrator));

    // So is a well-formed hash that asks for far more work than provisioning ever writes.
    home.write(QStringLiteral("Settings.INI"),
               "[Access]\r\nADMINISTRATOR_HASH=$argon2id$v=19$m=1048576,t=32,p=1$"
               "c29tZXNhbHRzb21lc2FsdA$MTIzNDU2Nzg5MDEyMzQ1Njc4OTAxMjM0NTY3ODkwMTI\r\n");
    // m is in KiB, so this text asks for 1 GiB and 32 passes, while the limit for a usable hash is
    // 512 MiB and 6 passes.
    EXPECT_EQ(ReadRoleHashState(Administrator), RoleHashState::Unusable);
    outcome = CheckLogin(names[Administrator], names, bytes("0000"));
    EXPECT_FALSE(outcome.role);
    EXPECT_EQ(outcome.notProvisioned, std::optional<std::uint8_t>(Administrator));
}

TEST_F(LoginCheckTest, ATamperedStoredHashRefusesTheRightPassword) {
    provision(Administrator, "2222");
    QByteArray hash = ReadRoleHash(Administrator);
    ASSERT_EQ(ReadRoleHashState(Administrator), RoleHashState::Usable);
    // The choice between Q and R makes sure the character really changes. The third from the end
    // carries hash bits only, whereas the very last base64 character of a 32-byte hash also has
    // two unused bits.
    hash[hash.size() - 3] = hash[hash.size() - 3] == 'Q' ? 'R' : 'Q';
    WriteRoleHash(Administrator, hash);
    EXPECT_FALSE(CheckLogin(names[Administrator], names, bytes("2222")).role);
}

TEST_F(LoginCheckTest, TwoRolesWithOneNameLetTheLaterIn) {
    provision(Developer, "1111");
    provision(Administrator, "2222");
    const std::array<QString, 3> same{QStringLiteral("Boss"), QStringLiteral("Boss"), QStringLiteral("Boss")};
    // The Operator comes last and needs no password.
    EXPECT_EQ(CheckLogin(QStringLiteral("Boss"), same, bytes("1111")).role,
              std::optional<std::uint8_t>(Operator));
    const std::array<QString, 3> pair{QStringLiteral("Boss"), QStringLiteral("Boss"),
                                      QStringLiteral("Оператор")};
    EXPECT_EQ(CheckLogin(QStringLiteral("Boss"), pair, bytes("2222")).role,
              std::optional<std::uint8_t>(Administrator));
    // The Developer's password still opens the Developer: the Administrator's check fails and
    // overrides nothing.
    EXPECT_EQ(CheckLogin(QStringLiteral("Boss"), pair, bytes("1111")).role,
              std::optional<std::uint8_t>(Developer));
}

TEST_F(LoginCheckTest, TheSettingsHoldOnlyTheHash) {
    provision(Administrator, "93817");
    // The raw file is read, not the role's entry, so the plain password would be noticed under any
    // key or section.
    const QByteArray file = home.read(QStringLiteral("Settings.INI"));
    EXPECT_TRUE(file.contains("[Access]"));
    EXPECT_TRUE(file.contains("ADMINISTRATOR_HASH=$argon2id$"));
    EXPECT_FALSE(file.contains("93817"));
}
