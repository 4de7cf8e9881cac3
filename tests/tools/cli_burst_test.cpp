// momentrix-cli burst against the simulated sensor, and raw calc on the raw sample files it keeps.
#include "core/datafile/datafile.h"
#include "core/recording/rawsamplefile.h"

#include "support/movingspeed.h"
#include "support/simulatedsensor.h"
#include "support/temphome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Runs momentrix-cli as a child process and judges it by its exit code, its messages and the files
// it leaves. A test prepares its input in the temporary home, either from a simulated sensor on a
// pseudo-terminal or as a raw sample file written sample by sample, and passes it to cli() with an
// output folder from folder(). The results are read back from temp.tzu and Record1.txt in that
// folder. Tests of refused input expect the folder to stay empty.
QString CliPath() {
    return BuildDir() + QStringLiteral("/momentrix-cli");
}

// A file that cannot be opened reads as empty, just like an empty one, so a comparison of two
// results needs one side already known to have content.
QByteArray Slurp(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class CliBurstTest : public CTempHomeTest {
protected:
    // The code stays -1 when the program did not start or did not finish in time, so such a run
    // fails every expected code here.
    struct Run {
        int code = -1;
        QByteArray out;
        QByteArray err;
    };

    // A non-empty pty is handed over as MOMENTRIX_PORT1, which makes "--port 1" mean that
    // pseudo-terminal. The rest of the environment is the test's own, so the temporary
    // MOMENTRIX_HOME reaches the program too.
    Run cli(const QStringList& args, const QString& pty = {}) const {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!pty.isEmpty())
            env.insert(QStringLiteral("MOMENTRIX_PORT1"), pty);
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        process.setProcessEnvironment(env);
        process.start(CliPath(), args);
        Run run;
        // On a timeout the early return destroys the QProcess, which kills the child, so no run
        // outlives its test.
        if (!process.waitForFinished(120000))
            return run;
        run.code = process.exitCode();
        run.out = process.readAllStandardOutput();
        run.err = process.readAllStandardError();
        return run;
    }

    // Creates the folder if needed and returns its absolute path; calling it again for an existing
    // folder does no harm.
    QString folder(const QString& name) const {
        QDir(home.dir()).mkpath(name);
        return home.file(name);
    }
};

TEST_F(CliBurstTest, BurstWritesTheTextFileAndSummaryAndRawCalcRecomputesTheSame) {
    CSimulatedSensor sensor({"--rpm", "1800", "--amplitude", "700"});
    ASSERT_TRUE(sensor.started());
    const QString out = folder(QStringLiteral("burst"));
    const QString raw = home.file(QStringLiteral("burst.raw"));
    // The simulator waits for room on a full line, so a reader starved by a loaded machine gets
    // every sample late rather than losing some: one burst, and its mean speed is the wheel's.
    const Run burst = cli({"burst", "--port", "1", "--seconds", "2", "--out", out, "--raw", raw},
                          QString::fromStdString(sensor.path()));
    ASSERT_EQ(burst.code, 0) << burst.out.toStdString() << burst.err.toStdString();
    // Loaded before the text file is looked at, because the mean of series 8, the speed, tells
    // whether the burst is sound. The tolerance of 9 is half a percent of 1800 rpm.
    const CExpected<SLoadedDataFile> summary = LoadDataFile(out + QStringLiteral("/temp.tzu"));
    ASSERT_TRUE(summary);
    EXPECT_NEAR(MovingSpeedOf(summary->data.series[8]).mean, 1800.0, 9.0);

    const QByteArray text = Slurp(out + QStringLiteral("/Record1.txt"));
    const QList<QByteArray> lines = text.split('\n');
    // Six heading lines, 2 s at 5236 samples a second, and the empty piece that split() gives
    // after the last newline: 6 + 10472 + 1 = 10479.
    ASSERT_EQ(lines.size(), 6 + 2 * 5236 + 1);
    EXPECT_EQ(lines[0], QByteArray("Channel: 1"));
    EXPECT_EQ(lines[5], QByteArray("  Time,sec   Signal"));
    const CExpected<SLoadedDataFile> loaded = LoadDataFile(out + QStringLiteral("/temp.tzu"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->data.header.Version, 0);
    EXPECT_EQ(loaded->data.series[0].count(), 2u * 5236);
    // The amplitude comes back scaled: 700 * 0.52124053 is about 364.868.
    EXPECT_NEAR(loaded->data.series[0].y(10), 700 * 0.52124053, 1e-3);
    // A burst fills only some of the series; 0, 4 and 8 are the ones missing from this list.
    for (int i : {1, 2, 3, 5, 6, 7, 9, 10, 11})
        EXPECT_EQ(loaded->data.series[static_cast<std::size_t>(i)].count(), 0u) << i;

    // The kept samples calculated again give the same text file and the same blocks.
    const QString again = folder(QStringLiteral("again"));
    const Run calc = cli({"raw", "calc", raw, "--id", "12345", "--out", again});
    ASSERT_EQ(calc.code, 0) << calc.out.toStdString() << calc.err.toStdString();
    EXPECT_EQ(Slurp(again + QStringLiteral("/Record1.txt")), text);
    // The first 16 bytes are left out of the comparison; everything after them must match byte for
    // byte.
    EXPECT_EQ(Slurp(again + QStringLiteral("/temp.tzu")).mid(16),
              Slurp(out + QStringLiteral("/temp.tzu")).mid(16));
}

// One pulse every half second at the sensor's rate (2618 samples), four of them: 120 rpm between
// the second and the third.
TEST_F(CliBurstTest, RawCalcOfTheWorkedExampleGivesOneHundredTwentyRpm) {
    constexpr std::size_t kHalfSecond = 2618;
    std::vector<SRawSample> samples(4 * kHalfSecond);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i].RawTorque = 1000;
        // The pulse is high for three samples in each half second, so the pulses begin at samples
        // 10, 2628, 5246 and 7864.
        samples[i].SpeedPulse =
            i % kHalfSecond >= 10 && i % kHalfSecond <= 12 && i < 3 * kHalfSecond + 600 ? 1 : 0;
    }
    const QString in = home.file(QStringLiteral("example.raw"));
    // The interval has to be the sensor's own, 1/5236 s, or raw calc would refuse the file.
    ASSERT_TRUE(SaveRawSampleFile(in, 45000.5, 1.0f / 5236, samples));
    const QString out = folder(QStringLiteral("out"));
    const Run calc = cli({"raw", "calc", in, "--id", "12345", "--out", out});
    ASSERT_EQ(calc.code, 0) << calc.err.toStdString();
    const CExpected<SLoadedDataFile> loaded = LoadDataFile(out + QStringLiteral("/temp.tzu"));
    ASSERT_TRUE(loaded);
    const CSeriesData& speed = loaded->data.series[8];
    ASSERT_EQ(speed.count(), samples.size());
    // Sample 5236 lies between the second pulse (2628) and the third (5246). They are 2618 samples
    // or 0.5 s apart, and one turn in 0.5 s is 60 / 0.5 = 120 rpm.
    EXPECT_NEAR(speed.y(2 * kHalfSecond), 120.0f, 1e-3);
    // Sample 2618 lies before the second pulse and sample 7854 after the third, and in both of
    // these outer gaps the speed is zero.
    EXPECT_EQ(speed.y(kHalfSecond), 0.0f);
    EXPECT_EQ(speed.y(3 * kHalfSecond), 0.0f);
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("/Record1.txt")));
}

TEST_F(CliBurstTest, HostileRawFileIsAClearErrorAndWritesNothing) {
    // A bare 20-byte header with the interval at byte 12 and the count at byte 16. The count
    // promises 2130706432 samples while only 10 bytes follow, so the program has to compare it
    // with the file's size before it relies on it.
    QByteArray bytes(20, '\0');
    bytes[12] = 0x6f; // dTime 0.001 as little-endian float: 0x3a83126f
    bytes[13] = 0x12;
    bytes[14] = static_cast<char>(0x83);
    bytes[15] = 0x3a;
    bytes[16] = 0x00; // count 0x7f000000
    bytes[19] = 0x7f;
    home.write(QStringLiteral("hostile.raw"), bytes + QByteArray(10, '\1'));
    const QString out = folder(QStringLiteral("out"));
    const Run calc =
        cli({"raw", "calc", home.file(QStringLiteral("hostile.raw")), "--id", "12345", "--out", out});
    EXPECT_EQ(calc.code, 1);
    EXPECT_TRUE(calc.err.contains("claims")) << calc.err.toStdString();
    EXPECT_TRUE(QDir(out).isEmpty());
}

// A recording the sensor could not have made is refused before anything is written: a foreign
// sample interval (the times would be infinite) or raw values that are no torque codes (the values
// would be no numbers).
TEST_F(CliBurstTest, RawCalcRefusesARecordingTheSensorCouldNotHaveMade) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each row breaks one thing only: the first two have a wrong interval with an ordinary value,
    // the others the right interval with an impossible value. The reason must appear in the error
    // text, so a refusal on other grounds does not pass.
    const struct {
        float dTime;
        float value;
        const char* reason;
    } cases[] = {
        {3e38f, 1000, "sample interval"},    {0.001f, 1000, "sample interval"},
        {1.0f / 5236, 3.4e38f, "raw value"}, {1.0f / 5236, -3.4e38f, "raw value"},
        {1.0f / 5236, nan, "raw value"},     {1.0f / 5236, inf, "raw value"},
    };
    for (const auto& c : cases) {
        std::vector<SRawSample> samples(600);
        for (SRawSample& s : samples)
            s.RawTorque = 1000;
        // The bad value sits in the middle of 600 samples, where a look at the first or last
        // sample would miss it.
        samples[300].RawTorque = c.value;
        const QString in = home.file(QStringLiteral("planted.raw"));
        ASSERT_TRUE(SaveRawSampleFile(in, 45000.5, c.dTime, samples));
        // Cleared for each case, so that the check for an empty folder speaks of this run alone.
        QDir(home.file(QStringLiteral("out"))).removeRecursively();
        const QString out = folder(QStringLiteral("out"));
        const Run calc = cli({"raw", "calc", in, "--id", "12345", "--out", out});
        EXPECT_EQ(calc.code, 1) << c.dTime << " " << c.value;
        EXPECT_TRUE(calc.err.contains(c.reason)) << calc.err.toStdString();
        EXPECT_TRUE(QDir(out).isEmpty()) << c.dTime << " " << c.value;
    }
}

TEST_F(CliBurstTest, UsageMistakesExitWithTwo) {
    // In order: a burst too short, a burst too long, no --out, no --id, and an unknown raw
    // command. Code 2 sets these apart from refused data, which gives 1.
    const QStringList mistakes[] = {
        {"burst", "--port", "1", "--seconds", "1", "--out", "."},
        {"burst", "--port", "1", "--seconds", "61", "--out", "."},
        {"burst", "--port", "1", "--seconds", "5"},
        {"raw", "calc", "x.raw", "--out", "."},
        {"raw", "show", "x.raw", "--id", "1", "--out", "."},
    };
    for (const QStringList& args : mistakes)
        EXPECT_EQ(cli(args).code, 2) << args.join(' ').toStdString();
}

} // namespace
