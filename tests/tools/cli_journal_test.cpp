// momentrix-cli record keeps a journal; killed without warning, the journal gives back every reading it
// printed up to a second before the kill.
#include "core/datafile/datafile.h"
#include "core/journal/journalfile.h"

#include "support/simulatedsensor.h"
#include "support/temphome.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <vector>

namespace {

// Runs momentrix-cli record against a simulated sensor and compares three accounts of the same
// readings: the lines it prints, the journal beside the output file (its name plus ".tzj") and the
// saved or recovered data file. One test kills the recording and recovers the data from the
// journal, another lets it finish. The last gives the journal commands a plain text file. The
// sensor's pseudo-terminal reaches the program through MOMENTRIX_PORT1.
QString CliPath() {
    return BuildDir() + QStringLiteral("/momentrix-cli");
}

// Holds the values as printed, so they are only as exact as the printed digits. The temperature is
// left out.
struct PrintedReading {
    double time;
    double torque;
    double speed;
    double power;
};

// The reading lines record prints: time, torque, speed, power, temperature.
std::vector<PrintedReading> PrintedReadings(const QByteArray& out) {
    std::vector<PrintedReading> readings;
    // A line counts only if it has five fields and the first four are numbers, which passes over
    // headings and messages. A line cut off in its fifth field still counts, as the four values in
    // use are then whole.
    for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() != 5)
            continue;
        bool ok[4] = {};
        const PrintedReading r{f[0].toDouble(&ok[0]), f[1].toDouble(&ok[1]), f[2].toDouble(&ok[2]),
                               f[3].toDouble(&ok[3])};
        if (ok[0] && ok[1] && ok[2] && ok[3])
            readings.push_back(r);
    }
    return readings;
}

class CliJournalTest : public CTempHomeTest {
protected:
    // Standard output is copied only when the caller passes a place for it; the result is the exit
    // code.
    int runCli(const QStringList& args, QByteArray* out = nullptr) {
        QProcess process;
        process.start(CliPath(), args);
        EXPECT_TRUE(process.waitForFinished(60000));
        if (out)
            *out = process.readAllStandardOutput();
        return process.exitCode();
    }
};

} // namespace

TEST_F(CliJournalTest, AKilledRecordLeavesAJournalWithEveryReadingOlderThanASecond) {
    // The slow sine makes the torque differ from one reading to the next, so a lost or shifted
    // reading shows up as a wrong value.
    CSimulatedSensor sensor(
        {"--rpm", "1200", "--waveform", "sine", "--amplitude", "500", "--frequency", "0.3"});
    ASSERT_TRUE(sensor.started());
    const QString out = home.file(QStringLiteral("run.tzu"));
    QProcess record;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MOMENTRIX_PORT1"), QString::fromStdString(sensor.path()));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    record.setProcessEnvironment(env);
    record.start(CliPath(), {QStringLiteral("record"), QStringLiteral("--port"), QStringLiteral("1"),
                             QStringLiteral("--seconds"), QStringLiteral("60"), QStringLiteral("--average"),
                             QStringLiteral("0.2"), QStringLiteral("--out"), out});
    ASSERT_TRUE(record.waitForStarted(30000));

    // Let it measure for a few seconds, then kill it as a crash would.
    QByteArray printed;
    // The whole output is parsed again each time, because a chunk may end in the middle of a line.
    // The loop also ends if the program stops early, and the check after it then fails.
    while (PrintedReadings(printed).size() < 20 && record.state() == QProcess::Running) {
        record.waitForReadyRead(1000);
        printed += record.readAllStandardOutput();
    }
    ASSERT_GE(PrintedReadings(printed).size(), 20u);
    ::kill(static_cast<pid_t>(record.processId()), SIGKILL);
    record.waitForFinished(30000);
    // Lines printed just before the kill may still be in the pipe. They count as printed, and they
    // move the newest time on which the comparison rests.
    printed += record.readAllStandardOutput();
    EXPECT_FALSE(QFileInfo::exists(out)); // nothing was saved: only the journal knows the readings

    const QString journalPath = out + QStringLiteral(".tzj");
    const auto journal = ReadJournalFile(journalPath);
    ASSERT_TRUE(journal) << qPrintable(journal.error());
    // Only an orderly end marks the journal closed; SIGKILL leaves the program no chance to do so.
    EXPECT_FALSE(journal->header.closed);
    ASSERT_TRUE(journal->header.sensor);

    // Every reading printed more than a second before the last one printed is in the journal, with the
    // same time and values (to the printed precision), in order.
    const std::vector<PrintedReading> log = PrintedReadings(printed);
    // The log has at least 20 readings by now, so back() is valid. The second is counted back from
    // the last printed reading, not from the moment of the kill.
    const double newest = log.back().time;
    std::size_t compared = 0;
    for (std::size_t i = 0; i < log.size() && log[i].time < newest - 1.0; ++i) {
        // Must come before the access below: a lost reading then ends the test with its time
        // instead of reading past the end of the journal.
        ASSERT_LT(i, journal->readings.size()) << "reading at " << log[i].time << " s was lost";
        const SJournalReading& r = journal->readings[i];
        EXPECT_NEAR(r.time, log[i].time, 0.0005) << i;
        // Half a unit of the last printed digit, plus a millionth of the value for float rounding:
        // a torque of 200 may differ by 0.00005 + 0.0002 = 0.00025.
        EXPECT_NEAR(r.torque, log[i].torque, 0.00005 + std::abs(log[i].torque) * 1e-6) << i;
        EXPECT_NEAR(r.speed, log[i].speed, 0.05) << i;
        EXPECT_NEAR(r.power, log[i].power, 0.0005 + std::abs(log[i].power) * 1e-6) << i;
        ++compared;
    }
    // Keeps the loop from passing after too few comparisons. With 20 readings 0.2 s apart, about
    // 14 are older than the last second.
    EXPECT_GE(compared, 10u);

    // Recovered as a data file, the readings are the chart's series 0, 4 and 8.
    const QString recovered = home.file(QStringLiteral("recovered.tzu"));
    QByteArray report;
    EXPECT_EQ(runCli({QStringLiteral("journal"), QStringLiteral("recover"), journalPath,
                      QStringLiteral("--out"), recovered},
                     &report),
              0);
    EXPECT_TRUE(report.contains("open (the program did not end the experiment)")) << report.constData();
    const auto loaded = LoadDataFile(recovered);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->end, LoadEnd::Complete);
    // The recovered file must hold every reading of the journal, including those from the last
    // second that were not compared above.
    EXPECT_EQ(loaded->data.series[ChartSeries::kTorque].count(), journal->readings.size());
    EXPECT_EQ(loaded->data.series[ChartSeries::kSpeed].count(), journal->readings.size());
    EXPECT_FLOAT_EQ(loaded->data.series[ChartSeries::kPower].y(0), journal->readings[0].power);
}

TEST_F(CliJournalTest, ACleanRecordClosesItsJournal) {
    CSimulatedSensor sensor({"--rpm", "900"});
    ASSERT_TRUE(sensor.started());
    const QString out = home.file(QStringLiteral("run.tzu"));
    QProcess record;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MOMENTRIX_PORT1"), QString::fromStdString(sensor.path()));
    record.setProcessEnvironment(env);
    record.start(CliPath(), {QStringLiteral("record"), QStringLiteral("--port"), QStringLiteral("1"),
                             QStringLiteral("--seconds"), QStringLiteral("2"), QStringLiteral("--average"),
                             QStringLiteral("0.2"), QStringLiteral("--out"), out});
    // The recording ends by itself after its two seconds, so nothing has to stop it.
    ASSERT_TRUE(record.waitForFinished(60000));
    ASSERT_EQ(record.exitCode(), 0) << record.readAllStandardError().constData();
    // A clean end leaves the journal in place beside the data file, now marked closed.
    const auto journal = ReadJournalFile(out + QStringLiteral(".tzj"));
    ASSERT_TRUE(journal);
    EXPECT_TRUE(journal->header.closed);
    const auto loaded = LoadDataFile(out);
    ASSERT_TRUE(loaded);
    // The journal and the saved file must agree on the number of readings, so neither may miss the
    // last ones.
    EXPECT_EQ(loaded->data.series[ChartSeries::kTorque].count(), journal->readings.size());
}

TEST_F(CliJournalTest, RecoverRefusesWhatIsNoJournalAndAnOutputThatIsTheInput) {
    home.write(QStringLiteral("text.tzj"), "no journal at all");
    const QString text = home.file(QStringLiteral("text.tzj"));
    EXPECT_EQ(runCli({QStringLiteral("journal"), QStringLiteral("info"), text}), 1);
    EXPECT_EQ(runCli({QStringLiteral("journal"), QStringLiteral("recover"), text, QStringLiteral("--out"),
                      home.file(QStringLiteral("x.tzu"))}),
              1);
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("x.tzu"))));
    // This text is no journal, which alone would give 1. The code 2 shows that the output path is
    // compared with the input before the content is judged.
    EXPECT_EQ(
        runCli({QStringLiteral("journal"), QStringLiteral("recover"), text, QStringLiteral("--out"), text}),
        2);
    // The refused recovery must leave the input's bytes as they were.
    EXPECT_EQ(home.read(QStringLiteral("text.tzj")), "no journal at all");
    EXPECT_EQ(runCli({QStringLiteral("journal"), QStringLiteral("bogus")}), 2);
}
