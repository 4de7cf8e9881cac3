/*
 * Runs the tool's ports command as a child process and checks both what it stores and what it
 * lists. The set form is checked by reading the slot's port and device back through the settings
 * functions in the test process, so both sides must see the same temporary home. The list is read
 * as JSON, with an environment variable given to that one run to show that it goes before the
 * stored choice.
 */
#include "core/settings/settings.h"
#include "support/clirun.h"
#include "support/temphome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

// Output that is not JSON gives an empty object, so the checks on its members fail instead of
// crashing.
QJsonObject JsonOf(const SCliRun& run) {
    return QJsonDocument::fromJson(run.out.toUtf8()).object();
}

SCliRun cli(const QStringList& args,
            const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    SCliRunOptions options;
    options.environment = env;
    return RunCli(QStringList{QStringLiteral("ports")} + args, options);
}

class CliPortsTest : public CTempHomeTest {};

} // namespace

TEST_F(CliPortsTest, SetStoresTheSlotsDeviceAndPortAndTheListShowsWhatItOpens) {
    ASSERT_EQ(cli({QStringLiteral("set"), QStringLiteral("2"), QStringLiteral("/dev/ttyUSB5"),
                   QStringLiteral("--port"), QStringLiteral("7")})
                  .exitCode,
              0);
    // The command line counts slots from 1, the settings functions from 0: "set 2" is read back at
    // index 1.
    EXPECT_EQ(ReadSlotPort(1), 7);
    EXPECT_EQ(ReadSlotDevice(1), QStringLiteral("/dev/ttyUSB5"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the listing run gets this variable, so slot 1 opens it while slot 2 still opens its
    // stored device.
    env.insert(QStringLiteral("MOMENTRIX_PORT1"), QStringLiteral("/tmp/sim-port"));
    const SCliRun run = cli({QStringLiteral("--json")}, env);
    ASSERT_EQ(run.exitCode, 0);
    const QJsonArray slotRows = JsonOf(run)[QStringLiteral("slots")].toArray();
    ASSERT_EQ(slotRows.size(), 4);
    EXPECT_EQ(slotRows[0].toObject()[QStringLiteral("opens")].toString(), QStringLiteral("/tmp/sim-port"));
    EXPECT_TRUE(slotRows[0].toObject()[QStringLiteral("environment")].toBool());
    EXPECT_EQ(slotRows[1].toObject()[QStringLiteral("port")].toInt(), 7);
    EXPECT_EQ(slotRows[1].toObject()[QStringLiteral("opens")].toString(), QStringLiteral("/dev/ttyUSB5"));
    EXPECT_TRUE(JsonOf(run)[QStringLiteral("present")].isArray());

    // An empty device gives the slot back to the choice by number.
    ASSERT_EQ(cli({QStringLiteral("set"), QStringLiteral("2"), QString()}).exitCode, 0);
    EXPECT_EQ(ReadSlotDevice(1), QString());
}

TEST_F(CliPortsTest, WrongArgumentsAreRefused) {
    // There are four slots, so 5 is refused.
    EXPECT_EQ(cli({QStringLiteral("set"), QStringLiteral("5"), QStringLiteral("/dev/x")}).exitCode, 2);
    EXPECT_EQ(cli({QStringLiteral("set"), QStringLiteral("1"), QStringLiteral("/dev/x"),
                   QStringLiteral("--port"), QStringLiteral("31")})
                  .exitCode,
              2);
    EXPECT_EQ(cli({QStringLiteral("list")}).exitCode, 2);
    // A refused command must not leave a settings file behind, not even one with defaults.
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("Settings.INI"))));
}
