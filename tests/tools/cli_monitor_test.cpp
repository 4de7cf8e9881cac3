// momentrix-cli monitor against the simulated sensor on a pseudo-terminal.
#include "support/temphome.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

QString Tool(const QString& name) {
    return BuildDir() + QLatin1Char('/') + name;
}

} // namespace

TEST(CliMonitor, PrintsTheIdAndAveragedReadings) {
    QProcess sim;
    sim.start(Tool(QStringLiteral("momentrix-sensor-sim")),
              {QStringLiteral("--quiet"), QStringLiteral("--id"), QStringLiteral("24680"),
               QStringLiteral("--amplitude"), QStringLiteral("555"), QStringLiteral("--temperature"),
               QStringLiteral("20")});
    ASSERT_TRUE(sim.waitForStarted(20000));
    while (!sim.canReadLine() && sim.waitForReadyRead(20000)) {
    }
    const QString pty = QString::fromLocal8Bit(sim.readLine()).trimmed();
    ASSERT_FALSE(pty.isEmpty());

    QProcess cli;
    cli.start(Tool(QStringLiteral("momentrix-cli")),
              {QStringLiteral("monitor"), QStringLiteral("--port"), QStringLiteral("3"),
               QStringLiteral("--device"), pty, QStringLiteral("--seconds"), QStringLiteral("1.2")});
    ASSERT_TRUE(cli.waitForFinished(60000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    const QStringList lines =
        QString::fromLocal8Bit(cli.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("ID: 24680"));
    // time, raw torque, speed, temperature
    const QStringList fields = lines[2].simplified().split(QLatin1Char(' '));
    ASSERT_EQ(fields.size(), 4);
    EXPECT_DOUBLE_EQ(fields[1].toDouble(), 555.0);
    EXPECT_DOUBLE_EQ(fields[3].toDouble(), 20.0);
    sim.terminate();
    sim.waitForFinished(10000);
}

TEST(CliMonitor, UnknownSubcommandAndBadArgumentsGiveUsage) {
    for (const QStringList& args :
         {QStringList{QStringLiteral("nonsense")}, QStringList{QStringLiteral("monitor")},
          QStringList{QStringLiteral("monitor"), QStringLiteral("--port")}}) {
        QProcess cli;
        cli.start(Tool(QStringLiteral("momentrix-cli")), args);
        ASSERT_TRUE(cli.waitForFinished(30000));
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
