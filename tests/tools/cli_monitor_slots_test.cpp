// momentrix-cli monitor over several slots: two simulated sensors on one gearbox, a sensor that does
// not answer and a link lost on one slot.
#include "support/temphome.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace {

QString Tool(const QString& name) {
    return BuildDir() + QLatin1Char('/') + name;
}

// Starts a simulator; returns its pseudo-terminal's path, empty when it did not start.
QString StartSimulator(QProcess& sim, const QStringList& options) {
    // The callers take the first line of output as the simulator's path, so nothing else may be
    // printed before it.
    sim.start(Tool(QStringLiteral("momentrix-sensor-sim")), QStringList{QStringLiteral("--quiet")} + options);
    if (!sim.waitForStarted(20000))
        return {};
    // One arrival of data may bring half a line, so this waits until a whole line is there. It
    // also ends when the simulator exits or stays silent for 20 seconds; readLine then returns
    // what there is, possibly nothing.
    while (!sim.canReadLine() && sim.waitForReadyRead(20000)) {
    }
    return QString::fromLocal8Bit(sim.readLine()).trimmed();
}

// Asks the process to end and kills it if it has not done so within 20 seconds. A process that is
// not running is left alone, so a test may stop one early and TearDown can still call this.
void Stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished(10000);
    }
}

// Reads the monitor's lines until `enough` says so or the deadline passes; the lines read.
QStringList ReadUntil(QProcess& cli, const std::function<bool(const QStringList&)>& enough) {
    // May return fewer lines than `enough` asks for, when the deadline passes or the monitor
    // exits, so callers check the result themselves.
    QStringList lines;
    const QDeadlineTimer deadline(90000);
    while (!enough(lines) && !deadline.hasExpired()) {
        // Gives up only when no line is buffered, nothing arrived for a second and the process has
        // ended. Output left behind by an ended monitor is therefore still read.
        if (!cli.canReadLine() && !cli.waitForReadyRead(1000) && cli.state() == QProcess::NotRunning)
            break;
        while (cli.canReadLine())
            lines << QString::fromLocal8Bit(cli.readLine()).trimmed();
    }
    return lines;
}

// Runs of blanks are merged first, so the padding of the columns does not produce empty fields.
QStringList Fields(const QString& line) {
    return line.simplified().split(QLatin1Char(' '));
}

class CliMonitorSlots : public CTempHomeTest {
protected:
    // Runs after a failed ASSERT too, so no child process is left over. The monitor goes first,
    // which keeps it from seeing its simulators vanish.
    void TearDown() override {
        for (QProcess* p : {&cli, &follower, &leader})
            Stop(*p);
    }
    void startMonitor(const QStringList& ports) {
        cli.start(Tool(QStringLiteral("momentrix-cli")), QStringList{QStringLiteral("monitor")} + ports);
        ASSERT_TRUE(cli.waitForStarted(20000));
    }
    QProcess leader, follower, cli;
};

} // namespace

// The simulated gearbox has a known ratio and efficiency, so the two derived columns can be
// checked against the numbers given to the follower.
TEST_F(CliMonitorSlots, PrintsBothSlotsAndTheirEfficiencyAndRatio) {
    const QString profile = home.file(QStringLiteral("gear.load"));
    const QString in =
        StartSimulator(leader, {QStringLiteral("--publish"), profile, QStringLiteral("--rpm"),
                                QStringLiteral("1400"), QStringLiteral("--teeth"), QStringLiteral("20")});
    ASSERT_FALSE(in.isEmpty());
    // Follows the profile path that the leader was told to publish to, which is why the leader is
    // started first. Its own ID lets the test tell the slots apart.
    const QString out = StartSimulator(
        follower, {QStringLiteral("--follow"), profile, QStringLiteral("--ratio"), QStringLiteral("3.5"),
                   QStringLiteral("--efficiency"), QStringLiteral("0.94"), QStringLiteral("--teeth"),
                   QStringLiteral("20"), QStringLiteral("--id"), QStringLiteral("12346")});
    ASSERT_FALSE(out.isEmpty());
    startMonitor({QStringLiteral("--port"), QStringLiteral("1"), QStringLiteral("--device"), in,
                  QStringLiteral("--port"), QStringLiteral("2"), QStringLiteral("--device"), out});
    // Three readings whose speed gate has completed on both slots.
    const auto derivedLines = [](const QStringList& lines) {
        // A complete line has ten fields: four for each slot, then eta_pct and ratio. Field 8 is a
        // dash while no efficiency can be given. The heading has ten fields as well and is
        // excluded by its first word.
        QStringList found;
        for (const QString& line : lines) {
            const QStringList f = Fields(line);
            if (f.size() == 10 && f[8] != QLatin1String("-") && f[0] != QLatin1String("time_s_1"))
                found << line;
        }
        return found;
    };
    const QStringList lines =
        ReadUntil(cli, [&](const QStringList& l) { return derivedLines(l).size() >= 3; });
    // Guards the fixed indexes below: two slot lines, then the heading.
    ASSERT_GE(lines.size(), 3) << cli.readAllStandardError().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Slot 1: port 1 (%1), ID: 12345").arg(in));
    EXPECT_EQ(lines[1], QStringLiteral("Slot 2: port 2 (%1), ID: 12346").arg(out));
    EXPECT_EQ(Fields(lines[2]).join(QLatin1Char(' ')),
              QStringLiteral("time_s_1 raw_torque_1 speed_rpm_1 temp_C_1 time_s_2 raw_torque_2 speed_rpm_2 "
                             "temp_C_2 eta_pct ratio"));
    const QStringList derived = derivedLines(lines);
    ASSERT_GE(derived.size(), 3) << lines.join(QLatin1Char('\n')).toStdString();
    for (const QString& line : derived) {
        const QStringList f = Fields(line);
        // The tolerance is one thousandth of the expected value: 0.094 for 94 percent, and 0.0035
        // for the ratio of 3.5 on the next line.
        EXPECT_NEAR(f[8].toDouble(), 94.0, 0.094) << line.toStdString();
        EXPECT_NEAR(f[9].toDouble(), 3.5, 0.0035) << line.toStdString();
        // One time axis: each slot's time comes from its own arrival of frames, which a busy host
        // may stamp a few milliseconds apart, but never an averaging period (0.5 s) apart.
        EXPECT_NEAR(f[0].toDouble(), f[4].toDouble(), 0.25) << "one time axis: " << line.toStdString();
    }
}

TEST_F(CliMonitorSlots, ASlotWhoseSensorDoesNotAnswerIsReportedAndTheOtherMeasures) {
    const QString in = StartSimulator(leader, {});
    ASSERT_FALSE(in.isEmpty());
    // The delayed ID makes this sensor count as not answering, although its pseudo-terminal exists
    // and can be opened.
    const QString mute = StartSimulator(follower, {QStringLiteral("--id-delay"), QStringLiteral("1000")});
    ASSERT_FALSE(mute.isEmpty());
    startMonitor({QStringLiteral("--port"), QStringLiteral("1"), QStringLiteral("--device"), in,
                  QStringLiteral("--port"), QStringLiteral("2"), QStringLiteral("--device"), mute,
                  QStringLiteral("--seconds"), QStringLiteral("1.2")});
    ASSERT_TRUE(cli.waitForFinished(90000));
    // The exit code reports the failed slot even though the other one measured to the end.
    EXPECT_EQ(cli.exitCode(), 1);
    EXPECT_TRUE(cli.readAllStandardError().contains(
        QStringLiteral("no answer from the sensor on port 2 (%1)").arg(mute).toLocal8Bit()));
    const QStringList lines =
        QString::fromLocal8Bit(cli.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The slot line, the heading and at least one reading, so the check on lines[2] looks at real
    // measured output.
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Slot 1: port 1")));
    EXPECT_EQ(Fields(lines[1]).size(), 4); // slot 1 alone, no derived columns
    EXPECT_EQ(Fields(lines[2]).size(), 4);
}

TEST_F(CliMonitorSlots, ALostLinkStopsAllUnlessTheSettingSaysGoOn) {
    // The order matters: the first pass runs without a settings file and so tests the default,
    // while the file written in the second pass stays in the home folder.
    for (const bool goOn : {false, true}) {
        if (goOn)
            home.write(QStringLiteral("Settings.INI"), "[Options]\r\nSTOP_ALL_ON_LOSS=0\r\n");
        const QString in = StartSimulator(leader, {});
        ASSERT_FALSE(in.isEmpty());
        // This simulator drops its link shortly after the start, so the loss happens while both
        // slots are being measured.
        const QString gone =
            StartSimulator(follower, {QStringLiteral("--id"), QStringLiteral("12346"),
                                      QStringLiteral("--disconnect-after"), QStringLiteral("1")});
        ASSERT_FALSE(gone.isEmpty());
        startMonitor({QStringLiteral("--port"), QStringLiteral("1"), QStringLiteral("--device"), in,
                      QStringLiteral("--port"), QStringLiteral("2"), QStringLiteral("--device"), gone,
                      QStringLiteral("--average"), QStringLiteral("0.2")});
        if (!goOn) {
            ASSERT_TRUE(cli.waitForFinished(90000));
            EXPECT_EQ(cli.exitCode(), 1);
            EXPECT_TRUE(cli.readAllStandardError().contains("port 2:"));
        } else {
            // Slot 1 reads on beside the dashes of slot 2.
            const QStringList lines = ReadUntil(cli, [](const QStringList& l) {
                // Counts lines in which slot 2 has a dash for its time and slot 1 still has a
                // value. Three of them show that slot 1 keeps measuring after the loss.
                int after = 0;
                for (const QString& line : l) {
                    const QStringList f = Fields(line);
                    if (f.size() == 10 && f[4] == QLatin1String("-") && f[0] != QLatin1String("-"))
                        ++after;
                }
                return after >= 3;
            });
            EXPECT_TRUE(lines.join(QLatin1Char('\n')).contains(QLatin1String(" - ")))
                << lines.join(QLatin1Char('\n')).toStdString();
            // Must be checked before Stop, which ends the monitor. Its standard error stays
            // readable afterwards, as QProcess keeps the buffer.
            EXPECT_EQ(cli.state(), QProcess::Running);
            Stop(cli);
            EXPECT_TRUE(cli.readAllStandardError().contains("port 2:"));
        }
        // The next pass starts the same QProcess objects again, and QProcess refuses to start
        // while it is still running.
        Stop(leader);
        Stop(follower);
    }
}

TEST_F(CliMonitorSlots, PortsAndDevicesThatDoNotPairGiveUsage) {
    // In turn: a port given twice, two devices for one port, a device before any port, five ports,
    // and port number 0.
    const QStringList bad[] = {
        {"--port", "1", "--port", "1"},
        {"--port", "1", "--device", "a", "--device", "b"},
        {"--device", "a", "--device", "b", "--port", "1"},
        {"--port", "1", "--port", "2", "--port", "3", "--port", "4", "--port", "5"},
        {"--port", "1", "--port", "0"},
    };
    for (const QStringList& args : bad) {
        // A fresh process for each case, so exit code and error text cannot come from the case
        // before.
        QProcess run;
        run.start(Tool(QStringLiteral("momentrix-cli")), QStringList{QStringLiteral("monitor")} + args);
        ASSERT_TRUE(run.waitForFinished(30000));
        // Wrong usage exits with 2, distinct from the 1 that a silent sensor or a lost link gives.
        EXPECT_EQ(run.exitCode(), 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.readAllStandardError().contains("usage"))
            << args.join(QLatin1Char(' ')).toStdString();
    }
}
