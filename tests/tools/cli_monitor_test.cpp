// momentrix-cli monitor against the simulated sensor on a pseudo-terminal.
#include "support/temphome.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The tests run the built programs from the build directory. A missing program is not reported
// here: QProcess fails to start it, and the caller's waitForStarted() or waitForFinished() returns
// false.
QString Tool(const QString& name) {
    return BuildDir() + QLatin1Char('/') + name;
}

} // namespace

namespace {

// Starts the simulator; returns its pseudo-terminal's path.
QString StartSimulator(QProcess& sim, const QStringList& options) {
    sim.start(Tool(QStringLiteral("momentrix-sensor-sim")), QStringList{QStringLiteral("--quiet")} + options);
    if (!sim.waitForStarted(20000))
        return {};
    // The body is empty because waitForReadyRead() itself fills the buffer. canReadLine() is asked
    // again after each chunk, since a chunk may stop before the newline. The loop also ends when
    // the simulator exits or is silent for 20 s; the path may then be empty, which the callers
    // assert against.
    while (!sim.canReadLine() && sim.waitForReadyRead(20000)) {
    }
    // Without trimmed() the newline would become part of the device path.
    return QString::fromLocal8Bit(sim.readLine()).trimmed();
}

} // namespace

// No --device is given, so the printed ID can only be 13579 if the tool took this simulator's path
// from MOMENTRIX_PORT2 for port 2.
TEST(CliMonitor, PortDeviceComesFromTheEnvironment) {
    QProcess sim;
    const QString pty = StartSimulator(sim, {QStringLiteral("--id"), QStringLiteral("13579")});
    ASSERT_FALSE(pty.isEmpty());
    QProcess cli;
    // setProcessEnvironment() replaces the child's whole environment, so the variable is added to
    // a copy of the current one.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MOMENTRIX_PORT2"), pty);
    cli.setProcessEnvironment(env);
    cli.start(Tool(QStringLiteral("momentrix-cli")),
              {QStringLiteral("monitor"), QStringLiteral("--port"), QStringLiteral("2"),
               QStringLiteral("--seconds"), QStringLiteral("0.5")});
    ASSERT_TRUE(cli.waitForFinished(60000));
    EXPECT_EQ(cli.exitCode(), 0);
    // The newline in the expected text pins the whole first line; an ID such as 135790 would not
    // pass.
    EXPECT_TRUE(cli.readAllStandardOutput().startsWith("ID: 13579\n"));
    // terminate() only asks the simulator to end; the wait gives it time to do so before the
    // QProcess destructor would kill it.
    sim.terminate();
    sim.waitForFinished(10000);
}

TEST(CliMonitor, PrintsTheIdAndAveragedReadings) {
    QProcess sim;
    const QString pty =
        StartSimulator(sim, {QStringLiteral("--id"), QStringLiteral("24680"), QStringLiteral("--amplitude"),
                             QStringLiteral("555"), QStringLiteral("--temperature"), QStringLiteral("20")});
    ASSERT_FALSE(pty.isEmpty());

    QProcess cli;
    cli.start(Tool(QStringLiteral("momentrix-cli")),
              {QStringLiteral("monitor"), QStringLiteral("--port"), QStringLiteral("3"),
               QStringLiteral("--device"), pty, QStringLiteral("--seconds"), QStringLiteral("1.2")});
    ASSERT_TRUE(cli.waitForFinished(60000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    const QStringList lines =
        QString::fromLocal8Bit(cli.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // lines[0] is the ID, lines[1] is passed over and lines[2] is the reading checked below; the
    // size is asserted first because the indexing relies on it.
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("ID: 24680"));
    // time, raw torque, speed, temperature
    const QStringList fields = lines[2].simplified().split(QLatin1Char(' '));
    // simplified() squeezes the column padding to single spaces, so the split gives one field per
    // value.
    ASSERT_EQ(fields.size(), 4);
    EXPECT_DOUBLE_EQ(fields[1].toDouble(), 555.0);
    EXPECT_DOUBLE_EQ(fields[3].toDouble(), 20.0);
    sim.terminate();
    sim.waitForFinished(10000);
}

TEST(CliMonitor, UnknownSubcommandAndBadArgumentsGiveUsage) {
    // The cases are an unknown subcommand, monitor without its port, and --port without a value.
    for (const QStringList& args :
         {QStringList{QStringLiteral("nonsense")}, QStringList{QStringLiteral("monitor")},
          QStringList{QStringLiteral("monitor"), QStringLiteral("--port")}}) {
        QProcess cli;
        cli.start(Tool(QStringLiteral("momentrix-cli")), args);
        ASSERT_TRUE(cli.waitForFinished(30000));
        // Exit code 2 stands for a refused command line, 1 for a good one that fails at the
        // device, as in PortWithoutDeviceFails.
        EXPECT_EQ(cli.exitCode(), 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(cli.readAllStandardError().contains("usage"));
    }
}

TEST(CliMonitor, PortWithoutDeviceFails) {
    QProcess cli;
    cli.start(Tool(QStringLiteral("momentrix-cli")),
              {QStringLiteral("monitor"), QStringLiteral("--port"), QStringLiteral("5"),
               QStringLiteral("--device"), QStringLiteral("/nonexistent/tty")});
    ASSERT_TRUE(cli.waitForFinished(30000));
    EXPECT_EQ(cli.exitCode(), 1);
}

TEST(CliMonitor, NumbersThatAreNoNumbersOrOutOfRangeGiveUsage) {
    // Each row is one option with one bad value: no number, trailing text as in "1x", a fraction
    // for a port, or a number out of range.
    const QStringList bad[] = {
        {"--average", "abc"}, {"--average", "-1"}, {"--average", "0"},  {"--average", "nan"},
        {"--seconds", "abc"}, {"--seconds", "-2"}, {"--seconds", "1x"}, {"--filter", "7"},
        {"--filter", "0"},    {"--filter", "one"}, {"--port", "1.5"},
    };
    for (const QStringList& extra : bad) {
        QProcess cli;
        QStringList args{QStringLiteral("monitor")};
        // A missing port alone already gives exit code 2, so a good one is added unless the row
        // tests --port itself. The bad value is then the only reason to refuse.
        if (extra.front() != QLatin1String("--port"))
            args << QStringLiteral("--port") << QStringLiteral("1");
        args << extra;
        cli.start(Tool(QStringLiteral("momentrix-cli")), args);
        ASSERT_TRUE(cli.waitForFinished(30000));
        EXPECT_EQ(cli.exitCode(), 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(cli.readAllStandardError().contains("usage"))
            << args.join(QLatin1Char(' ')).toStdString();
    }
}

TEST(CliMonitor, HelpPrintsTheUsageOnStandardOutput) {
    for (const char* help : {"help", "--help", "-h"}) {
        QProcess cli;
        cli.start(Tool(QStringLiteral("momentrix-cli")), {QString::fromLatin1(help)});
        ASSERT_TRUE(cli.waitForFinished(30000));
        EXPECT_EQ(cli.exitCode(), 0) << help;
        const QByteArray out = cli.readAllStandardOutput();
        EXPECT_TRUE(out.contains("usage: momentrix-cli")) << help;
        EXPECT_TRUE(out.contains("monitor")) << help;
        // Help that was asked for is a result, not an error: the usage goes to standard output,
        // while the refusals above print it on standard error.
        EXPECT_TRUE(cli.readAllStandardError().isEmpty()) << help;
    }
}
