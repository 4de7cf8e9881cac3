// momentrix-cli record against the sensor simulator on a pseudo-terminal.
#include "core/datafile/datafile.h"

#include "support/temphome.h"

#include <QFile>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <vector>

namespace {

// SetUp() looks for this file and skips the tests if the simulator was not built.
QString SimulatorPath() {
    return BuildDir() + QStringLiteral("/momentrix-sensor-sim");
}

QString CliPath() {
    return BuildDir() + QStringLiteral("/momentrix-cli");
}

// The simulator prints its pseudo-terminal's path as its first line.
class Simulator {
public:
    // Blocks until the path has arrived. If the program does not start or prints nothing, the path
    // stays empty; a constructor cannot use ASSERT, so SetUp() and restartSimulator() check for
    // that.
    explicit Simulator(const QStringList& args = {}) {
        m_process.start(SimulatorPath(), QStringList{QStringLiteral("--quiet")} + args);
        if (!m_process.waitForStarted(30000))
            return;
        // Waits for a whole line, since a chunk may end in the middle of the path. The loop also
        // gives up after 30 s of silence or when the simulator ends.
        while (!m_process.canReadLine() && m_process.waitForReadyRead(30000)) {
        }
        m_pty = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }
    // Ended as a test's simulator is (SIGTERM): it removes its --link before its line closes, so a
    // record that reconnects through the link never opens the line a later pseudo-terminal of that
    // number belongs to.
    ~Simulator() {
        m_process.terminate();
        // A simulator that ignores the request for 30 s is killed, so that a test cannot leave it
        // running. The last wait then reaps it.
        if (!m_process.waitForFinished(30000))
            m_process.kill();
        m_process.waitForFinished(30000);
    }
    // The object owns a running process and ends it in its destructor, so there must be only one
    // owner.
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // The reference is valid only as long as this simulator; restartSimulator() replaces the
    // object.
    const QString& pty() const { return m_pty; }

private:
    QProcess m_process;
    QString m_pty;
};

// Gives each test a simulator with default options on port 1 and the helpers that read a run's
// output. The central check is that the saved file holds as many readings as were printed, so a
// test has to gather all the output before it calls expectRecording().
class CliRecordTest : public CTempHomeTest {
protected:
    void SetUp() override {
        if (!QFileInfo::exists(SimulatorPath()))
            GTEST_SKIP() << "the sensor simulator is not built";
        simulator = std::make_unique<Simulator>();
        ASSERT_FALSE(simulator->pty().isEmpty());
    }

    // The library finds port 1 through MOMENTRIX_PORT1; the program directory is the test's own.
    void startCli(QProcess& process, const QStringList& args) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A --device on the command line goes before this variable: the test with a missing device
        // fails although a working simulator is named here.
        env.insert(QStringLiteral("MOMENTRIX_PORT1"), simulator->pty());
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        process.setProcessEnvironment(env);
        process.start(CliPath(), QStringList{QStringLiteral("record")} + args);
        ASSERT_TRUE(process.waitForStarted(30000));
    }

    // A reading has five fields of which the first two are numbers. The second check is needed: a
    // closing line such as "9 readings written to a.tzu" also has five fields and begins with a
    // number. The ID line fails by its count and the column names are no numbers.
    static int readingLines(const QByteArray& out) {
        int lines = 0;
        for (const QByteArray& line : out.split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            bool time = false;
            bool torque = false;
            if (fields.size() == 5) {
                fields[0].toDouble(&time);
                fields[1].toDouble(&torque);
            }
            lines += time && torque ? 1 : 0;
        }
        return lines;
    }

    // The file as the program reads it: complete, slot 0's three series filled together.
    void expectRecording(const QString& path, int readings) const {
        // The caller passes the number of printed readings, which must cover the whole run. The
        // ASSERTs return from this helper before a file that did not load or a missing sensor
        // record is used.
        const auto loaded = LoadDataFile(path);
        ASSERT_TRUE(loaded.has_value()) << loaded.error().toStdString();
        EXPECT_EQ(loaded->end, LoadEnd::Complete);
        EXPECT_EQ(loaded->data.header.Version, 1);
        ASSERT_TRUE(loaded->data.sensor.has_value());
        EXPECT_EQ(loaded->data.sensor->SensorID, 12345);
        const auto& series = loaded->data.series;
        // One reading adds one point to each of the three series, so their counts must agree with
        // each other and with the printed lines.
        EXPECT_EQ(series[ChartSeries::kTorque].count(), static_cast<std::size_t>(readings));
        EXPECT_EQ(series[ChartSeries::kPower].count(), static_cast<std::size_t>(readings));
        EXPECT_EQ(series[ChartSeries::kSpeed].count(), static_cast<std::size_t>(readings));
        // Each quantity has four series, one per slot, so slot 0's are at 0, 4 and 8. The indices
        // listed here are the others and must be empty.
        for (int i : {1, 2, 3, 5, 6, 7, 9, 10, 11, 12})
            EXPECT_TRUE(series[static_cast<std::size_t>(i)].empty()) << i;
        // Empty series keep their titles in the file too.
        EXPECT_EQ(series[ChartSeries::kPower + 1].title, QStringLiteral("Мощность 2"));
        EXPECT_EQ(series[ChartSeries::kMarker].title, QStringLiteral("MSeries"));
        // The times must strictly increase, so a repeated reading fails as well as one out of
        // order.
        for (std::size_t j = 1; j < series[0].count(); ++j)
            EXPECT_GT(series[0].x(j), series[0].x(j - 1));
    }

    // Starts `record` and waits until it has printed `lines` readings.
    QByteArray startAndRead(QProcess& record, const QStringList& args, int lines) const {
        startCli(record, args);
        QByteArray text;
        // Stops early if the record ends or prints nothing for 30 s, so the result may have fewer
        // lines than asked for. The tests check the number again before they go on.
        while (readingLines(text) < lines && record.waitForReadyRead(30000))
            text += record.readAllStandardOutput();
        return text;
    }

    // Uses the same test for a reading as readingLines(), so the number of times can stand in for
    // the number of readings in expectRecording().
    static std::vector<double> readingTimes(const QByteArray& out) {
        std::vector<double> times;
        for (const QByteArray& line : out.split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            bool time = false;
            bool torque = false;
            if (fields.size() == 5) {
                const double t = fields[0].toDouble(&time);
                fields[1].toDouble(&torque);
                if (time && torque)
                    times.push_back(t);
            }
        }
        return times;
    }

    std::unique_ptr<Simulator> simulator;
};

// A simulator with options of its own in place of the fixture's.
class CliRecordFaultTest : public CliRecordTest {
protected:
    // Ends the old simulator before the new one starts. Assigning alone would do it the other way
    // round, and the old one, which removes its --link when it ends, could take away the link the
    // new one had just made.
    void restartSimulator(const QStringList& args) {
        simulator.reset();
        simulator = std::make_unique<Simulator>(args);
        ASSERT_FALSE(simulator->pty().isEmpty());
    }
};

} // namespace

TEST_F(CliRecordTest, RecordsAFileThatTzuInfoReads) {
    const QString out = home.file(QStringLiteral("bench.tzu"));
    QProcess record;
    startCli(record, {"--port", "1", "--seconds", "2", "--average", "0.2", "--out", out});
    ASSERT_TRUE(record.waitForFinished(60000));
    const QByteArray text = record.readAllStandardOutput();
    ASSERT_EQ(record.exitCode(), 0) << text.toStdString() << record.readAllStandardError().toStdString();
    EXPECT_TRUE(text.startsWith("ID: 12345")) << text.toStdString();
    // Two seconds of 0.2 s windows give about ten readings; only two are demanded so that a slow
    // start does not fail the test.
    const int readings = readingLines(text);
    EXPECT_GE(readings, 2);
    // The tool's own count must agree with the lines it printed.
    EXPECT_TRUE(text.contains(QByteArray::number(readings) + " readings written to")) << text.toStdString();
    expectRecording(out, readings);

    // The tool must also be able to read the file back, in a process that knows nothing of the
    // run.
    QProcess info;
    info.start(CliPath(), {"tzu", "info", out});
    ASSERT_TRUE(info.waitForFinished(60000));
    EXPECT_EQ(info.exitCode(), 0);
    EXPECT_TRUE(info.readAllStandardOutput().contains("SensorID: 12345"));
}

TEST_F(CliRecordTest, TheTorqueSeriesAreTitledFromTheSlotSetup) {
    // The quotes around the first title must not become part of it. With this lang_ID the default
    // title checked below is English, whereas expectRecording() sees a Russian one where no
    // settings are written.
    home.write(QStringLiteral("Settings.INI"),
               "[Setup]\r\nTITLE1=\"Bench A\"\r\nTITLE2=Spare\r\n[Common]\r\nlang_ID=1\r\n");
    const QString out = home.file(QStringLiteral("titled.tzu"));
    QProcess record;
    startCli(record, {"--port", "1", "--seconds", "1", "--average", "0.2", "--out", out});
    ASSERT_TRUE(record.waitForFinished(60000));
    ASSERT_EQ(record.exitCode(), 0) << record.readAllStandardError().toStdString();
    const auto loaded = LoadDataFile(out);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->data.series[0].title, QStringLiteral("Bench A"));
    EXPECT_EQ(loaded->data.series[1].title, QStringLiteral("Spare"));
    // Slots the file does not name keep the default titles.
    EXPECT_EQ(loaded->data.series[2].title, QStringLiteral("Sensor 3"));
}

TEST_F(CliRecordTest, InterruptEndsTheRecordingAndStillWritesTheFile) {
    const QString out = home.file(QStringLiteral("interrupted.tzu"));
    QProcess record;
    // With 0 seconds the run has no end of its own, so a finished process shows that the signal
    // was obeyed.
    startCli(record, {"--port", "1", "--seconds", "0", "--average", "0.2", "--out", out});
    QByteArray text;
    // Readings must have come before the signal, because a run stopped without one counts as a
    // failure.
    while (readingLines(text) < 2 && record.waitForReadyRead(30000))
        text += record.readAllStandardOutput();
    ASSERT_GE(readingLines(text), 2) << text.toStdString();
    ::kill(static_cast<pid_t>(record.processId()), SIGINT);
    ASSERT_TRUE(record.waitForFinished(60000));
    // Readings printed between the last read and the stop are still in the pipe. Without them the
    // count compared with the file would be too small.
    text += record.readAllStandardOutput();
    // A process killed by the signal would be reported as CrashExit; NormalExit shows that it
    // caught the signal and ended by itself.
    EXPECT_EQ(record.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(record.exitCode(), 0);
    expectRecording(out, readingLines(text));
}

TEST_F(CliRecordTest, RefusesBadArgumentsAndMissingSensors) {
    struct Case {
        QStringList args;
        int exitCode;
    };
    const QString out = home.file(QStringLiteral("never.tzu"));
    // Exit code 2 is for a command line that is wrong in itself: no --out, port 0, a negative or
    // unreadable time, an unknown option. The last case is well formed and fails only when the
    // device is opened, hence 1.
    const Case cases[] = {
        {{"--port", "1", "--seconds", "1"}, 2},
        {{"--port", "0", "--seconds", "1", "--out", out}, 2},
        {{"--port", "1", "--seconds", "-1", "--out", out}, 2},
        {{"--port", "1", "--seconds", "x", "--out", out}, 2},
        {{"--port", "1", "--seconds", "1", "--out", out, "--colour"}, 2},
        {{"--port", "1", "--device", home.file("no-such-device"), "--seconds", "1", "--out", out}, 1},
    };
    for (const Case& c : cases) {
        QProcess record;
        startCli(record, c.args);
        ASSERT_TRUE(record.waitForFinished(60000));
        EXPECT_EQ(record.exitCode(), c.exitCode) << c.args.join(' ').toStdString();
    }
    // Neither kind of failure may leave an output file.
    EXPECT_FALSE(QFile::exists(out));
}

TEST_F(CliRecordTest, HangupAndTerminateEndTheRecordingAndStillWriteTheFile) {
    for (const int signal : {SIGHUP, SIGTERM}) {
        // The signal's number is part of the name, so the second round cannot pass on the file of
        // the first.
        const QString out = home.file(QStringLiteral("signal%1.tzu").arg(signal));
        QProcess record;
        QByteArray text =
            startAndRead(record, {"--port", "1", "--seconds", "0", "--average", "0.2", "--out", out}, 2);
        ASSERT_GE(readingLines(text), 2) << text.toStdString();
        ::kill(static_cast<pid_t>(record.processId()), signal);
        ASSERT_TRUE(record.waitForFinished(60000));
        text += record.readAllStandardOutput();
        EXPECT_EQ(record.exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(record.exitCode(), 0) << signal;
        expectRecording(out, readingLines(text));
    }
}

// The output's folder moved away during the run: the file cannot be renamed into place at the end,
// and the journal (written through its open descriptor, now in the moved folder) stays open for
// "journal recover".
TEST_F(CliRecordTest, AnOutputThatCannotBeWrittenAtTheEndLeavesTheJournalOpen) {
    ASSERT_TRUE(QDir(home.dir()).mkdir(QStringLiteral("run")));
    const QString out = home.file(QStringLiteral("run/a.tzu"));
    QProcess record;
    const QByteArray text =
        startAndRead(record, {"--port", "1", "--seconds", "0", "--average", "0.2", "--out", out}, 2);
    ASSERT_GE(readingLines(text), 2) << text.toStdString();
    // The folder must move after the first readings, so that the run began with a good output
    // place, and before the signal, so that the final write finds it gone.
    ASSERT_TRUE(QDir(home.dir()).rename(QStringLiteral("run"), QStringLiteral("moved")));
    ::kill(static_cast<pid_t>(record.processId()), SIGTERM);
    ASSERT_TRUE(record.waitForFinished(60000));
    EXPECT_EQ(record.exitCode(), 1);
    // The message tells the user that the readings are not lost although the exit code is 1.
    EXPECT_TRUE(record.readAllStandardError().contains("the readings are kept in"));
    QFile journal(home.file(QStringLiteral("moved/a.tzu.tzj")));
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    // The header begins with the mark MXJ1, and byte 8 tells whether the journal was closed. It
    // must still be 0 here. The size is asserted first because the byte is then read by index.
    const QByteArray head = journal.read(16);
    ASSERT_EQ(head.size(), 16);
    EXPECT_EQ(head.left(4), QByteArray("MXJ1"));
    EXPECT_EQ(head[8], '\0') << "marked closed although no file holds the readings";
}

TEST_F(CliRecordTest, PipedIntoHeadStillWritesTheFile) {
    const QString out = home.file(QStringLiteral("piped.tzu"));
    // The shell is needed for the pipe, so the environment is set here and not by startCli(). The
    // arguments after the script become $0 and $1, which keeps the paths out of the script's own
    // text. PIPESTATUS[0] is the exit status of the record, not of head, and has to be read by the
    // very next command.
    QProcess shell;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MOMENTRIX_PORT1"), simulator->pty());
    shell.setProcessEnvironment(env);
    // head leaves after three lines; the next line printed meets a closed pipe.
    shell.start(QStringLiteral("/bin/bash"),
                {"-c",
                 "\"$0\" record --port 1 --seconds 0 --average 0.1 --out \"$1\" | head -n 3 >/dev/null; "
                 "echo \"status ${PIPESTATUS[0]}\"",
                 CliPath(), out});
    ASSERT_TRUE(shell.waitForFinished(60000));
    const QByteArray text = shell.readAllStandardOutput();
    // A record killed by the closed pipe would show 141, which is 128 plus SIGPIPE's 13.
    EXPECT_TRUE(text.contains("status 0"))
        << text.toStdString() << shell.readAllStandardError().toStdString();
    const auto loaded = LoadDataFile(out);
    ASSERT_TRUE(loaded.has_value()) << loaded.error().toStdString();
    EXPECT_EQ(loaded->end, LoadEnd::Complete);
    // What is printed after head has left is seen by nobody, so the exact number of readings
    // cannot be compared.
    EXPECT_GE(loaded->data.series[ChartSeries::kTorque].count(), 1u);
}

TEST_F(CliRecordTest, ABadOutputPlaceIsFoundBeforeTheRun) {
    // With --seconds 0 the run would last until stopped: only a check before it lets these end.
    ASSERT_TRUE(QDir(home.dir()).mkdir(QStringLiteral("folder.tzu")));
    // The first place has no folder to hold the file; the second is the name of an existing
    // folder.
    for (const QString& out :
         {home.file(QStringLiteral("no/such/folder/a.tzu")), home.file(QStringLiteral("folder.tzu"))}) {
        QProcess record;
        startCli(record, {"--port", "1", "--seconds", "0", "--out", out});
        ASSERT_TRUE(record.waitForFinished(60000)) << out.toStdString();
        EXPECT_EQ(record.exitCode(), 1) << out.toStdString();
        EXPECT_TRUE(record.readAllStandardError().contains("cannot write")) << out.toStdString();
        // The sensor's ID is printed once it has answered, so its absence shows that the place was
        // checked before the port was opened.
        EXPECT_FALSE(record.readAllStandardOutput().contains("ID:")) << "the sensor was opened first";
    }
    // Neither run may leave a file behind, hidden ones included. The folder made above is not
    // counted, as only files are listed.
    EXPECT_EQ(QDir(home.dir()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

TEST_F(CliRecordTest, AStopIsNotHeldUpByALongAveragingWindow) {
    // The first hour-long window is far from complete when the stop comes; only closing the port
    // ends the wait for it.
    const QString out = home.file(QStringLiteral("long.tzu"));
    QProcess record;
    startCli(record, {"--port", "1", "--seconds", "0", "--average", "3600", "--out", out});
    QByteArray text;
    // No reading can be waited for here, so the column header serves as the sign that the
    // measurement has begun.
    while (!text.contains("time_s") && record.waitForReadyRead(30000))
        text += record.readAllStandardOutput();
    ASSERT_TRUE(text.contains("time_s")) << text.toStdString();
    ::kill(static_cast<pid_t>(record.processId()), SIGINT);
    ASSERT_TRUE(record.waitForFinished(60000));
    EXPECT_EQ(record.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(record.exitCode(), 1); // stopped with no reading
    EXPECT_TRUE(record.readAllStandardError().contains("no reading"));
    // The file is written even without a reading, and it must be a complete one that loads.
    const auto loaded = LoadDataFile(out);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->end, LoadEnd::Complete);
}

TEST_F(CliRecordTest, OnlyFiniteSecondsAndAveragingInTheirRangesAreAccepted) {
    const QString out = home.file(QStringLiteral("never.tzu"));
    // Some of these parse as numbers and still have to be refused: the values that are not finite,
    // and finite ones too small or too large.
    const char* badSeconds[] = {"nan", "inf", "-inf", "1e10", "0.0001", "31536001", "0.05"};
    // 3601 is just past the hour that AStopIsNotHeldUpByALongAveragingWindow uses as a valid
    // window.
    const char* badAverage[] = {"nan", "inf", "1e300", "0.001", "3601", "0"};
    for (const char* seconds : badSeconds) {
        QProcess record;
        startCli(record, {"--port", "1", "--seconds", seconds, "--out", out});
        ASSERT_TRUE(record.waitForFinished(60000));
        EXPECT_EQ(record.exitCode(), 2) << seconds;
    }
    for (const char* average : badAverage) {
        QProcess record;
        startCli(record, {"--port", "1", "--seconds", "1", "--average", average, "--out", out});
        ASSERT_TRUE(record.waitForFinished(60000));
        EXPECT_EQ(record.exitCode(), 2) << average;
        QProcess monitor;
        // The monitor gets no simulator here. The value has to be refused before the port is
        // opened, as a failure to open it would give exit code 1.
        monitor.start(CliPath(), {"monitor", "--port", "1", "--seconds", "1", "--average", average});
        ASSERT_TRUE(monitor.waitForFinished(60000));
        EXPECT_EQ(monitor.exitCode(), 2) << "monitor " << average;
    }
    for (const char* seconds : badSeconds) {
        QProcess monitor;
        monitor.start(CliPath(), {"monitor", "--port", "1", "--seconds", seconds});
        ASSERT_TRUE(monitor.waitForFinished(60000));
        EXPECT_EQ(monitor.exitCode(), 2) << "monitor " << seconds;
    }
    EXPECT_FALSE(QFile::exists(out));
}

TEST_F(CliRecordTest, ALimitBeyondThirtyTwoBitMillisecondsIsNotCutShort) {
    // 4294968 s is 2^32 ms and a little more: counted in 32 bits it wrapped to about one second.
    const QString out = home.file(QStringLiteral("wrap.tzu"));
    // In numbers: 4294968 s are 4294968000 ms, and less 2^32 = 4294967296 that leaves 704 ms.
    QProcess record;
    QByteArray text =
        startAndRead(record, {"--port", "1", "--seconds", "4294968", "--average", "0.25", "--out", out}, 8);
    const std::vector<double> times = readingTimes(text);
    ASSERT_GE(times.size(), 8u) << text.toStdString();
    // Eight readings 0.25 s apart span 7 × 0.25 = 1.75 s from first to last, well beyond the 0.704
    // s that a wrapped limit would allow. The run is then stopped by a signal, as its real limit
    // is far away.
    EXPECT_GT(times.back() - times.front(), 1.5);
    ::kill(static_cast<pid_t>(record.processId()), SIGINT);
    ASSERT_TRUE(record.waitForFinished(60000));
    EXPECT_EQ(record.exitCode(), 0);
}

TEST_F(CliRecordFaultTest, ALineThatNeverGivesAReadingIsAFailure) {
    restartSimulator({"--drop-rate", "1"}); // the sensor answers, but every sample frame is lost
    const QString out = home.file(QStringLiteral("empty.tzu"));
    QProcess record;
    startCli(record, {"--port", "1", "--seconds", "1.5", "--average", "0.2", "--out", out});
    ASSERT_TRUE(record.waitForFinished(60000));
    const QByteArray err = record.readAllStandardError();
    // The ID shows that the sensor was found, so the failure below comes from the missing readings
    // and not from opening the port.
    EXPECT_TRUE(record.readAllStandardOutput().contains("ID: 12345"));
    EXPECT_EQ(record.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(err.contains("no reading from the sensor")) << err.toStdString();
}

TEST_F(CliRecordFaultTest, ALineWithFivePercentCorruptBytesGivesReadingsOnTime) {
    restartSimulator({"--corrupt-rate", "0.05"}); // about seven frames in ten are lost
    const QString out = home.file(QStringLiteral("noisy.tzu"));
    QProcess record;
    startCli(record, {"--port", "1", "--seconds", "10", "--average", "0.5", "--out", out});
    ASSERT_TRUE(record.waitForFinished(120000));
    const QByteArray text = record.readAllStandardOutput();
    const QByteArray err = record.readAllStandardError();
    ASSERT_EQ(record.exitCode(), 0) << text.toStdString() << err.toStdString();
    const std::vector<double> times = readingTimes(text);
    // Ten seconds of 0.5 s windows would give about twenty readings; half of them are enough here.
    ASSERT_GE(times.size(), 10u) << text.toStdString();
    // Each step is checked on its own: a window that waited for lost samples to be made up would
    // be longer than 0.5 s, even if the average over the run still looked right.
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_NEAR(times[i] - times[i - 1], 0.5, 0.0015) << i; // one window each, none stretched
    // Lost samples are reported on standard error but do not make the run fail: the exit code
    // above is 0.
    EXPECT_TRUE(err.contains("samples were lost on the line")) << err.toStdString();
    expectRecording(out, static_cast<int>(times.size()));
}

namespace {

// A run of `record` whose output and errors are gathered while the test waits for a condition.
struct WatchedRun {
    QProcess process;
    QByteArray out;
    QByteArray err;

    // Gathers what the run printed until the condition holds or a minute passed.
    bool waitUntil(const std::function<bool()>& condition) {
        QElapsedTimer timer;
        timer.start();
        while (!condition() && timer.elapsed() < 60000) {
            // The result is not used. The call is a short pause that lets QProcess take in new
            // data; text on standard error does not end it early, so both channels are read after
            // each turn.
            process.waitForReadyRead(50);
            out += process.readAllStandardOutput();
            err += process.readAllStandardError();
            // The process may have ended just after the reads above, with its last lines still
            // unread. They are fetched once more before the condition is judged for good, since
            // nothing can follow.
            if (process.state() == QProcess::NotRunning) {
                out += process.readAllStandardOutput();
                err += process.readAllStandardError();
                return condition();
            }
        }
        return condition();
    }
};

} // namespace

TEST_F(CliRecordFaultTest, WithReconnectALostLinkResumesIntoTheSameFileWhenTheSameSensorAnswers) {
    // A restarted simulator may get a pseudo-terminal with another path. The record is given this
    // link, whose name stays the same, so it can find the sensor again.
    const QString link = home.file(QStringLiteral("sensor-link"));
    restartSimulator({"--link", link});
    const QString out = home.file(QStringLiteral("resumed.tzu"));
    WatchedRun run;
    startCli(run.process, {"--port", "1", "--seconds", "0", "--average", "0.2", "--device", link,
                           "--reconnect", "--out", out});
    ASSERT_TRUE(run.waitUntil([&] { return readingLines(run.out) >= 5; })) << run.err.toStdString();

    restartSimulator({"--link", link}); // the sensor goes away and comes back on the same link
    ASSERT_TRUE(run.waitUntil([&] { return run.err.contains("reconnected to sensor 12345 on port 1"); }))
        << run.err.toStdString();
    // Counted after the reconnection was reported, so the five further readings waited for next
    // must include new ones from the resumed link.
    const int before = readingLines(run.out);
    ASSERT_TRUE(run.waitUntil([&] { return readingLines(run.out) >= before + 5; })) << run.err.toStdString();
    ::kill(static_cast<pid_t>(run.process.processId()), SIGINT);
    ASSERT_TRUE(run.waitUntil([&] { return run.process.state() == QProcess::NotRunning; }));
    EXPECT_EQ(run.process.exitCode(), 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("reconnecting to port 1 every 2 s")) << run.err.toStdString();

    // One experiment: the readings on both sides of the gap, in one time base.
    const std::vector<double> times = readingTimes(run.out);
    // The count covers both sides of the gap and expectRecording() wants strictly increasing
    // times, so the resumed readings must continue the series and not start again from zero.
    expectRecording(out, static_cast<int>(times.size()));
    // Without a gap, neighbouring readings are one window of 0.2 s apart. The widest step must
    // therefore be the time the sensor was away.
    double widest = 0;
    for (std::size_t i = 1; i < times.size(); ++i)
        widest = std::max(widest, times[i] - times[i - 1]);
    EXPECT_GT(widest, 1.0); // the gap: at least one retry period
}

TEST_F(CliRecordFaultTest, WithReconnectAnotherSensorOnThePortStopsTheRun) {
    const QString link = home.file(QStringLiteral("sensor-link"));
    restartSimulator({"--link", link});
    const QString out = home.file(QStringLiteral("other.tzu"));
    WatchedRun run;
    startCli(run.process, {"--port", "1", "--seconds", "0", "--average", "0.2", "--device", link,
                           "--reconnect", "--out", out});
    ASSERT_TRUE(run.waitUntil([&] { return readingLines(run.out) >= 3; })) << run.err.toStdString();

    // The link comes back under the same name, but the sensor behind it answers 54321 where the
    // run began with 12345.
    restartSimulator({"--link", link, "--id", "54321"});
    // No signal is sent: the record has to end by itself, although it was started without a time
    // limit and with --reconnect.
    ASSERT_TRUE(run.waitUntil([&] { return run.process.state() == QProcess::NotRunning; }))
        << run.err.toStdString();
    EXPECT_EQ(run.process.exitCode(), 1);
    EXPECT_TRUE(run.err.contains("another sensor (ID 54321) on port 1")) << run.err.toStdString();
    // The readings before the loss are written all the same.
    expectRecording(out, readingLines(run.out));
}
