#include "core/access/accesssettings.h"
#include "core/access/passwordhash.h"
#include "core/role/userrole.h"
#include "support/clirun.h"
#include "support/temphome.h"

#include <QFile>

#include <cstring>

namespace {

// Runs the built tool with the input on a pipe (not a terminal: the password is read once).
SCliRun passwd(const QStringList& args, const QByteArray& input) {
    return RunCli(QStringList{QStringLiteral("passwd")} + args,
                  {QProcessEnvironment::systemEnvironment(), input, 120000});
}

std::span<const char> bytes(const char* text) {
    return {text, std::strlen(text)};
}

class CliPasswdTest : public CTempHomeTest {};

} // namespace

// One run with the shipped (moderate) limits: the hash verifies, the password is nowhere in the
// file, and the rest of the file is kept.
TEST_F(CliPasswdTest, WritesAModerateHashThatVerifiesAndNeverThePassword) {
    home.write(QStringLiteral("Settings.INI"), "[Setup]\r\nPORT1=3\r\n");
    const SCliRun run = passwd({QStringLiteral("admin")}, "Kl9#pass-4711\n");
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
        const SCliRun run = passwd(c.args, c.input);
        EXPECT_EQ(run.exitCode, c.exitCode)
            << c.args.join(' ').toStdString() << " " << c.input.left(8).toStdString();
    }
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("Settings.INI"))));
}

// An endless input is read no further than the length limit, and bytes the login dialog could
// never hand over (it passes typed text as UTF-8) are refused with the reason.
TEST_F(CliPasswdTest, RefusesAnEndlessInputAndBytesTheLoginCannotType) {
    SCliRunOptions endless;
    endless.timeoutMs = 120000;
    const SCliRun zeros = RunCliReading(QStringLiteral("/dev/zero"),
                                        {QStringLiteral("passwd"), QStringLiteral("admin")}, endless);
    EXPECT_EQ(zeros.exitCode, 1);
    EXPECT_TRUE(zeros.err.contains(QStringLiteral("longer than 65536 bytes"))) << zeros.err.toStdString();

    const struct {
        QByteArray input;
        const char* reason;
    } cases[] = {
        {QByteArray("pass\0word\n", 10), "NUL"},
        {QByteArray("\0\n", 2), "NUL"},
        {"pass\xff\xfe\n", "UTF-8"},
        {"\xc0\xaf\n", "UTF-8"},         // an overlong form of '/'
        {"\xed\xa0\x80\n", "UTF-8"},     // a UTF-16 surrogate
        {"abc\xe2\x82\n", "UTF-8"},      // a sequence cut short
        {"\xf4\x90\x80\x80\n", "UTF-8"}, // beyond U+10FFFF
        {"\x80pass\n", "UTF-8"},         // a lone continuation byte
    };
    for (const auto& c : cases) {
        const SCliRun run = passwd({QStringLiteral("admin")}, c.input);
        EXPECT_EQ(run.exitCode, 1) << c.input.toHex().toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(c.reason))) << run.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("Settings.INI"))));
}

// What the login dialog does hand over, UTF-8 beyond ASCII, is taken as it is.
TEST_F(CliPasswdTest, TakesAUtf8PasswordAsTheLoginDialogPassesIt) {
    const QByteArray password = QStringLiteral("Пароль-№7").toUtf8();
    const SCliRun run = passwd({QStringLiteral("developer")}, password + "\n");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(CheckRolePassword(Developer, std::span<const char>(password.constData(), password.size())));
}
