// The simulator's load profile reader: a follower given a broken or missing profile says what is
// wrong and ends instead of simulating a load nobody asked for.
#include "support/temphome.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Starts the sensor simulator as a child process and checks that it refuses bad input with the
// right exit code. RunSimulator collects the exit code and standard error into a SimRun, which the
// tests then compare. A profile that is missing or cannot be read has to end in 1 with its reason,
// and wrong options in 2. The profiles are made by spoiling one valid text in one place each, so
// the reason reported belongs to that change.
struct SimRun {
    // Stays -1 when the simulator did not start, ran out of time or crashed, so such a run cannot
    // match the expected 1 or 2.
    int exitCode = -1;
    QString error;
};

SimRun RunSimulator(const QStringList& arguments) {
    QProcess sim;
    sim.start(BuildDir() + QStringLiteral("/momentrix-sensor-sim"), arguments);
    SimRun run;
    if (!sim.waitForStarted(20000))
        return run;
    if (!sim.waitForFinished(60000)) {
        sim.kill();
        // Waits again after the kill so that the process has ended before the QProcess is
        // destroyed.
        sim.waitForFinished(10000);
        return run;
    }
    // QProcess gives a meaningful exit code only after a normal exit.
    run.exitCode = sim.exitStatus() == QProcess::NormalExit ? sim.exitCode() : -1;
    run.error = QString::fromLocal8Bit(sim.readAllStandardError());
    return run;
}

const char kGood[] = "momentrix-sensor-sim load 1\nwaveform=sine\namplitude=1000\noffset=0\n"
                     "frequency=1\nrpm=1500\nstart_ns=123\n";

} // namespace

TEST(SensorSimFollow, HostileProfilesAreRefusedWithTheirReason) {
    CTempHome home;
    struct Case {
        QByteArray content;
        const char* reason;
    };
    const QByteArray good(kGood);
    // QByteArray::replace changes its object in place, so those rows build a fresh copy while the
    // appending rows share good. Among the values, 1e999 is beyond the range of a double, the long
    // start_ns is beyond 64 bits, and 1x has a tail after the number. The zero bytes are added by
    // count, since a C string would end at the first one.
    const Case cases[] = {
        {"", "empty load profile"},
        {"junk\n", "not a load profile"},
        {QByteArray(kGood).replace("load 1", "load 2"), "not a load profile"},
        {QByteArray(kGood).replace("rpm=1500\n", ""), "lacks rpm"},
        {QByteArray(kGood).replace("start_ns=123\n", ""), "lacks start_ns"},
        {good + "rpm=1\n", "names rpm twice"},
        {good + "colour=red\n", "unknown line"},
        {good + "just words\n", "unknown line"},
        {QByteArray(kGood).replace("waveform=sine", "waveform=triangle"), "bad value"},
        {QByteArray(kGood).replace("amplitude=1000", "amplitude=nan"), "bad value"},
        {QByteArray(kGood).replace("amplitude=1000", "amplitude=1e999"), "bad value"},
        {QByteArray(kGood).replace("amplitude=1000", "amplitude="), "bad value"},
        {QByteArray(kGood).replace("rpm=1500", "rpm=-5"), "bad value"},
        {QByteArray(kGood).replace("frequency=1", "frequency=1x"), "bad value"},
        {QByteArray(kGood).replace("start_ns=123", "start_ns=99999999999999999999999"), "bad value"},
        {QByteArray(kGood).replace("start_ns=123", "start_ns=1.5"), "bad value"},
        {QByteArray(kGood) + QByteArray(5000, 'x'), "too long"},
        {QByteArray("momentrix-sensor-sim load 1\n") + QByteArray(100, '\0'), "unknown line"},
    };
    for (const Case& c : cases) {
        home.write(QStringLiteral("bad.load"), c.content);
        // With a wait of 0 the follower should give up at once, which matters most for the missing
        // file below.
        const SimRun run = RunSimulator({QStringLiteral("--follow"), home.file(QStringLiteral("bad.load")),
                                         QStringLiteral("--follow-wait"), QStringLiteral("0")});
        EXPECT_EQ(run.exitCode, 1) << c.reason;
        EXPECT_TRUE(run.error.contains(QLatin1String(c.reason)))
            << c.reason << ": " << run.error.toStdString();
    }
    const SimRun missing = RunSimulator({QStringLiteral("--follow"), home.file(QStringLiteral("none.load")),
                                         QStringLiteral("--follow-wait"), QStringLiteral("0")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.error.contains(QLatin1String("no load profile"))) << missing.error.toStdString();
}

TEST(SensorSimFollow, FollowerOptionsOutOfRangeAreUsageErrors) {
    // Efficiency is refused at 0 as well as above 1, and ratio at 0 and below. Publishing and
    // following exclude each other, and --follow needs a file name.
    const QStringList bad[] = {
        {QStringLiteral("--efficiency"), QStringLiteral("1.5")},
        {QStringLiteral("--efficiency"), QStringLiteral("0")},
        {QStringLiteral("--ratio"), QStringLiteral("0")},
        {QStringLiteral("--ratio"), QStringLiteral("-2")},
        {QStringLiteral("--publish"), QStringLiteral("x"), QStringLiteral("--follow"), QStringLiteral("x")},
        {QStringLiteral("--follow")},
    };
    for (const QStringList& arguments : bad)
        EXPECT_EQ(RunSimulator(arguments).exitCode, 2) << arguments.join(QLatin1Char(' ')).toStdString();
}
