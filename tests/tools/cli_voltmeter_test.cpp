// momentrix-cli voltmeter against the simulated voltmeter, and calib on the program folder's table.
#include "support/clirun.h"
#include "support/simulatedvoltmeter.h"
#include "support/temphome.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

// Each case runs the command line through RunCli and judges it by exit code, standard output and
// standard error. The voltmeter cases start a simulated device, require it to be running, and pass
// its path either with --device or through an environment variable named after the port. Accepted
// readings are expected on standard output and the tally of dropped lines on standard error. Exit
// code 0 means readings came, 1 that the run failed and 2 that the port argument was refused. The
// calib case stores a record in one run and reads it in another, so the record has to outlast the
// process.
TEST(CliVoltmeter, PrintsEachAcceptedReadingAndDropsTheRest) {
    CSimulatedVoltmeter voltmeter({"--value", "1.25", "--rate", "50", "--short-every", "3", "--crlf"});
    ASSERT_TRUE(voltmeter.started());
    const SCliRun run = RunCli({QStringLiteral("voltmeter"), QStringLiteral("--port"), QStringLiteral("7"),
                                QStringLiteral("--device"), QString::fromStdString(voltmeter.path()),
                                QStringLiteral("--seconds"), QStringLiteral("1.5")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The loop below would pass on an empty list, so at least one reading is required first.
    ASSERT_FALSE(lines.isEmpty()) << run.err.toStdString();
    // 1.25 is printed with seven decimals. A short line taken for a reading would most likely
    // print other digits and fail here.
    for (const QString& line : lines)
        EXPECT_EQ(line, QStringLiteral("1.2500000"));
    // Every third line is short and every CR LF leaves an empty line: both are counted.
    const QRegularExpressionMatch dropped =
        QRegularExpression(QStringLiteral("(\\d+) line\\(s\\) dropped")).match(run.err);
    ASSERT_TRUE(dropped.hasMatch()) << run.err.toStdString();
    // Of three lines sent, two are readings and one is short, while their three CR LF endings
    // leave three empty lines: four dropped against two printed. The loose bound leaves room for a
    // line cut at either end of the run.
    EXPECT_GE(dropped.captured(1).toInt(), lines.size()) << run.err.toStdString();
}

TEST(CliVoltmeter, SaysNothingOfDroppedLinesWhenNoneWas) {
    // Neither --short-every nor --crlf is given, so the simulator is asked for nothing that would
    // have to be dropped.
    CSimulatedVoltmeter voltmeter({"--value", "0.5", "--rate", "50"});
    ASSERT_TRUE(voltmeter.started());
    const SCliRun run = RunCli({QStringLiteral("voltmeter"), QStringLiteral("--port"), QStringLiteral("7"),
                                QStringLiteral("--device"), QString::fromStdString(voltmeter.path()),
                                QStringLiteral("--seconds"), QStringLiteral("1")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The line end is part of the comparison, so an eighth decimal would fail.
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("0.5000000\n"))) << run.out.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("dropped"))) << run.err.toStdString();
}

// A run that measured nothing fails and says why, as a recording without a reading does.
TEST(CliVoltmeter, FailsWhenThePortNeverOpensOrNeverSends) {
    CTempHome home;
    // The folder exists but the device in it does not, so the failure is in opening the port.
    const SCliRun absent = RunCli({QStringLiteral("voltmeter"), QStringLiteral("--port"), QStringLiteral("7"),
                                   QStringLiteral("--device"), home.dir() + QStringLiteral("/no-such-port"),
                                   QStringLiteral("--seconds"), QStringLiteral("0.5")});
    EXPECT_EQ(absent.exitCode, 1);
    EXPECT_TRUE(absent.err.contains(QStringLiteral("cannot open port 7"))) << absent.err.toStdString();
    EXPECT_FALSE(absent.err.contains(QStringLiteral("dropped"))) << absent.err.toStdString();

    // The pause begins at 0 and outlasts the half-second run: the port opens, yet no reading
    // arrives.
    CSimulatedVoltmeter silent({"--pause-at", "0", "--pause-for", "600"});
    ASSERT_TRUE(silent.started());
    const SCliRun quiet = RunCli({QStringLiteral("voltmeter"), QStringLiteral("--port"), QStringLiteral("7"),
                                  QStringLiteral("--device"), QString::fromStdString(silent.path()),
                                  QStringLiteral("--seconds"), QStringLiteral("0.5")});
    EXPECT_EQ(quiet.exitCode, 1);
    EXPECT_TRUE(quiet.out.isEmpty()) << quiet.out.toStdString();
    EXPECT_TRUE(quiet.err.contains(QStringLiteral("no reading from the voltmeter on port 7")))
        << quiet.err.toStdString();
    EXPECT_FALSE(quiet.err.contains(QStringLiteral("dropped"))) << quiet.err.toStdString();
}

TEST(CliVoltmeter, EveryPortItTakesFindsItsDeviceInTheEnvironment) {
    // Numbers of one, two and three digits, 100 being the highest accepted.
    for (const char* port : {"5", "50", "100"}) {
        SCOPED_TRACE(port);
        CSimulatedVoltmeter voltmeter({"--value", "2.5", "--rate", "50"});
        ASSERT_TRUE(voltmeter.started());
        SCliRunOptions options;
        // No --device is given here; port 50, for example, is looked up as MOMENTRIX_PORT50.
        options.environment.insert(QStringLiteral("MOMENTRIX_PORT") + QLatin1String(port),
                                   QString::fromStdString(voltmeter.path()));
        const SCliRun run = RunCli({QStringLiteral("voltmeter"), QStringLiteral("--port"),
                                    QLatin1String(port), QStringLiteral("--seconds"), QStringLiteral("1")},
                                   options);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("2.5000000"))) << run.out.toStdString();
    }
}

TEST(CliVoltmeter, RefusesAPortOutsideOneToHundred) {
    // 101 is the first number above the range and x is no number at all. Both give 2, apart from
    // the 1 of a run that failed.
    EXPECT_EQ(RunCli({QStringLiteral("voltmeter"), QStringLiteral("--port"), QStringLiteral("101")}).exitCode,
              2);
    EXPECT_EQ(RunCli({QStringLiteral("voltmeter"), QStringLiteral("--port"), QStringLiteral("x")}).exitCode,
              2);
}

TEST(CliCalib, SetThenShowReadsTheRecordBack) {
    CTempHome home;
    EXPECT_EQ(RunCli({QStringLiteral("calib"), QStringLiteral("show")}).exitCode, 1); // no table yet
    ASSERT_EQ(RunCli({QStringLiteral("calib"), QStringLiteral("set"), QStringLiteral("Q63-0,5 19950"),
                      QStringLiteral("2,5"), QStringLiteral("10")})
                  .exitCode,
              0);
    // The same name is set again with other values, which must replace the first record.
    ASSERT_EQ(RunCli({QStringLiteral("calib"), QStringLiteral("set"), QStringLiteral("Q63-0,5 19950"),
                      QStringLiteral("2,75"), QStringLiteral("12")})
                  .exitCode,
              0);
    const SCliRun one =
        RunCli({QStringLiteral("calib"), QStringLiteral("show"), QStringLiteral("Q63-0,5 19950")});
    EXPECT_EQ(one.exitCode, 0);
    EXPECT_EQ(one.out, QStringLiteral("K = 2,75\nU = 12\n"));
    const SCliRun all = RunCli({QStringLiteral("calib"), QStringLiteral("show")});
    // The whole listing is compared, so a leftover 2,5 record beside the new one would fail.
    EXPECT_EQ(all.out, QStringLiteral("Q63-0,5 19950\t2,75\t12\n"));
    EXPECT_EQ(RunCli({QStringLiteral("calib"), QStringLiteral("show"), QStringLiteral("other")}).exitCode, 1);
}
