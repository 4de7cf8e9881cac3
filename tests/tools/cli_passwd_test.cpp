#include "core/access/accesssettings.h"
#include "core/access/passwordhash.h"
#include "core/role/userrole.h"
#include "support/clirun.h"
#include "support/temphome.h"

#include <QFile>

#include <cstring>

namespace {

// Runs the built tool with the input on a pipe (not a terminal: the password is read once).
CliRun passwd(const QStringList& args, const QByteArray& input) {
    return RunCli(QStringList{QStringLiteral("passwd")} + args,
                  {QProcessEnvironment::systemEnvironment(), input, 120000});
}

std::span<const char> bytes(const char* text) {
    return {text, std::strlen(text)};
}

class CliPasswdTest : public TempHomeTest {};

} // namespace

// One run with the shipped (moderate) limits: the hash verifies, the password is nowhere in the
// file, and the rest of the file is kept.
TEST_F(CliPasswdTest, WritesAModerateHashThatVerifiesAndNeverThePassword) {
    home.write(QStringLiteral("Settings.INI"), "[Setup]\r\nPORT1=3\r\n");
    const CliRun run = passwd({QStringLiteral("admin")}, "Kl9#pass-4711\n");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(run.out.contains(QStringLiteral("Kl9#pass")));
    EXPECT_FALSE(run.err.contains(QStringLiteral("Kl9#pass")));

    const QByteArray file = home.read(QStringLiteral("Settings.INI"));
    EXPECT_FALSE(file.contains("Kl9#pass")) << file.toStdString();
    EXPECT_FALSE(file.contains("4711"));
    EXPECT_TRUE(file.contains("PORT1=3"));
    const QByteArray hash = ReadRoleHash(Administrator);
    EXPECT_TRUE(hash.startsWith("$argon2id$v=19$m=262144,t=3,p=1$")) << hash.toStdString();
    EXPECT_TRUE(CheckRolePassword(Administrator, bytes("Kl9#pass-4711")));
    EXPECT_FALSE(CheckRolePassword(Administrator, bytes("Kl9#pass-4712")));
    EXPECT_EQ(ReadRoleHashState(Developer), RoleHashState::Absent);
}

TEST_F(CliPasswdTest, RefusesWhatWouldLeaveARoleOpenOrIsNoRole) {
    const struct {
        QStringList args;
        QByteArray input;
        int exitCode;
    } cases[] = {
        {{QStringLiteral("admin")}, "\n", 1},
        {{QStringLiteral("admin")}, "", 1},
        {{QStringLiteral("developer")}, "\r\n", 1},
        {{QStringLiteral("operator")}, "1234\n", 2},
        {{QStringLiteral("Admin")}, "1234\n", 2},
        {{}, "1234\n", 2},
        {{QStringLiteral("admin"), QStringLiteral("1234")}, "", 2},
        {{QStringLiteral("admin")}, QByteArray(70000, 'a') + "\n", 1},
    };
    for (const auto& c : cases) {
        const CliRun run = passwd(c.args, c.input);
        EXPECT_EQ(run.exitCode, c.exitCode)
            << c.args.join(' ').toStdString() << " " << c.input.left(8).toStdString();
    }
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("Settings.INI"))));
}
