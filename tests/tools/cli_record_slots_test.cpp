// momentrix-cli record and burst over several ports: a simulated gearbox (a leader and a follower
// with a known ratio and efficiency) on two pseudo-terminals, a sensor unplugged mid-run, a sensor
// that does not answer, and a two-slot record killed without warning.
#include "core/datafile/datafile.h"
#include "core/journal/journalfile.h"

#include "support/simulatedsensor.h"
#include "support/temphome.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Both values must agree with the --ratio and --efficiency that startGearbox() gives the follower.
// The efficiency is a percentage here and a fraction there: 94.0 against 0.94.
constexpr double kRatio = 3.5;
constexpr double kEfficiencyPct = 94.0;

QString CliPath() {
    return BuildDir() + QStringLiteral("/momentrix-cli");
}

// Runs of blanks and tabs count as one separator, so the column widths of the output do not
// matter. A blank line gives an empty list.
QStringList Fields(const QByteArray& line) {
    return QString::fromLocal8Bit(line).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The reading rows of a two-slot run: five fields per slot and, with the pair, η and i.
std::vector<QStringList> Rows(const QByteArray& out) {
    // Two slots of five fields make 10, and the pair's two values make 12. Other lines fall out by
    // their count, for example the eight fields of "Slot 1: port 1 (path), ID: 12345 (decoded)",
    // and the header by its first name. Each call parses the whole output again, so a line that
    // arrived in pieces is seen once its rest is there.
    std::vector<QStringList> rows;
    for (const QByteArray& line : out.split('\n')) {
        const QStringList f = Fields(line);
        if ((f.size() == 10 || f.size() == 12) && f[0] != QLatin1String("time_s_1"))
            rows.push_back(f);
    }
    return rows;
}

// The times slot 1 printed (its first field), in order.
std::vector<double> SlotOneTimes(const QByteArray& out) {
    std::vector<double> times;
    for (const QStringList& row : Rows(out))
        if (row[0] != QLatin1String("-"))
            times.push_back(row[0].toDouble());
    return times;
}

// A test first starts the simulators, since twoPorts() asks both for their paths, then the record.
// readUntil() and finish() append to out and err, so these hold all the text gathered so far and
// the conditions can look at the run from its beginning.
class CliRecordSlotsTest : public CTempHomeTest {
protected:
    // A failed ASSERT leaves the test early, perhaps with a record running that has no time limit.
    // It is killed and waited for here, before the simulators it reads from are destroyed.
    void TearDown() override {
        if (record.state() != QProcess::NotRunning) {
            record.kill();
            record.waitForFinished(30000);
        }
    }

    // A gearbox: slot 1 sees the input shaft, slot 2 the output shaft.
    void startGearbox(const std::vector<std::string>& followerExtra = {}) {
        // The two simulators are joined through this file: the leader is told to publish to it and
        // the follower to follow it, so the leader is started first.
        const std::string profile = home.file(QStringLiteral("gear.load")).toStdString();
        leader = std::make_unique<CSimulatedSensor>(
            std::vector<std::string>{"--publish", profile, "--rpm", "1400", "--teeth", "20"});
        ASSERT_TRUE(leader->started());
        // The follower needs an ID of its own, because the tests tell the slots apart by it; the
        // leader keeps the simulator's default, 12345.
        std::vector<std::string> args{"--follow", profile,   "--ratio", "3.5",  "--efficiency",
                                      "0.94",     "--teeth", "20",      "--id", "12346"};
        // The caller's options come after the gearbox's own.
        args.insert(args.end(), followerExtra.begin(), followerExtra.end());
        follower = std::make_unique<CSimulatedSensor>(args);
        ASSERT_TRUE(follower->started());
    }

    // Each device follows the port it belongs to, and the order of the ports gives the slots: the
    // leader becomes slot 1, the follower slot 2. Both simulators must exist by now.
    QStringList twoPorts() const {
        return {QStringLiteral("--port"),   QStringLiteral("1"),
                QStringLiteral("--device"), QString::fromStdString(leader->path()),
                QStringLiteral("--port"),   QStringLiteral("2"),
                QStringLiteral("--device"), QString::fromStdString(follower->path())};
    }

    void startRecord(const QStringList& args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A fixed locale makes the printed text independent of the machine the test runs on; the
        // rows are parsed as numbers and the output contains text beyond ASCII.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        record.setProcessEnvironment(env);
        record.start(CliPath(), QStringList{QStringLiteral("record")} + args);
        ASSERT_TRUE(record.waitForStarted(30000));
    }

    // Reads the record's output until `enough` holds, the record ends or a generous deadline passes.
    void readUntil(const std::function<bool()>& enough) {
        // One deadline covers the whole wait, not each read. Running out of it is not reported, so
        // the callers assert their condition again afterwards.
        const QDeadlineTimer deadline(120000);
        while (!enough() && !deadline.hasExpired()) {
            // A second without standard output is no reason to stop while the record runs: its
            // messages on standard error do not end this wait and are fetched below. Only silence
            // from an ended process breaks the loop, and finish() then collects what is left.
            if (!record.waitForReadyRead(1000) && record.state() == QProcess::NotRunning)
                break;
            out += record.readAllStandardOutput();
            err += record.readAllStandardError();
        }
    }

    // waitForFinished() returns false for a process that has already ended, so the state is asked
    // first. QProcess keeps unread output after the end, which is why the rest can still be
    // fetched here.
    void finish() {
        // Already ended while its output was read, or ending now.
        ASSERT_TRUE(record.state() == QProcess::NotRunning || record.waitForFinished(120000));
        out += record.readAllStandardOutput();
        err += record.readAllStandardError();
    }

    // Gives -1 if the tool does not start or does not end within two minutes, which none of the
    // callers expects as an exit code. stdOut is written only when the tool has finished.
    int runCli(const QStringList& args, QByteArray* stdOut = nullptr) const {
        QProcess process;
        process.start(CliPath(), args);
        if (!process.waitForFinished(120000))
            return -1;
        if (stdOut)
            *stdOut = process.readAllStandardOutput();
        return process.exitCode();
    }

    // Members are destroyed in reverse order, so the record goes first, then the follower, then
    // the leader. The simulators are held by pointer because their arguments are known only inside
    // a test and one test starts them twice.
    std::unique_ptr<CSimulatedSensor> leader;
    std::unique_ptr<CSimulatedSensor> follower;
    QProcess record;
    QByteArray out;
    QByteArray err;
};

} // namespace

// Follows the same readings through three forms: the rows printed during the run, the saved file,
// and the text exported from it. Efficiency and ratio are compared with what the simulators were
// told, the counts with what was printed.
TEST_F(CliRecordSlotsTest, AGearboxGivesAFileWhoseExportShowsTheSimulatedEfficiencyAndRatio) {
    startGearbox();
    const QString file = home.file(QStringLiteral("gear.tzu"));
    startRecord(twoPorts() + QStringList{QStringLiteral("--seconds"), QStringLiteral("6"),
                                         QStringLiteral("--average"), QStringLiteral("0.5"),
                                         QStringLiteral("--out"), file});
    finish();
    ASSERT_EQ(record.exitCode(), 0) << out.toStdString() << err.toStdString();
    const QList<QByteArray> lines = out.split('\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("Slot 1: port 1 (%1), ID: 12345 (decoded)")
                            .arg(QString::fromStdString(leader->path()))
                            .toLocal8Bit());
    EXPECT_EQ(lines[1], QStringLiteral("Slot 2: port 2 (%1), ID: 12346 (decoded)")
                            .arg(QString::fromStdString(follower->path()))
                            .toLocal8Bit());
    // The printed rows: both slots on one time axis, η and i once the speed gate has passed. A
    // reading that arrives during the stop is dropped, so the last row may hold one slot alone.
    const std::vector<QStringList> rows = Rows(out);
    ASSERT_GE(rows.size(), 3u) << out.toStdString();
    // Counted per slot because the last row may hold one slot alone; the file's series are
    // compared with these counts below.
    std::size_t printed1 = 0;
    std::size_t printed2 = 0;
    // Ends up at the last row with an efficiency, where the averaging has had the most time to
    // settle. It points into rows, which stays unchanged while it is used.
    const QStringList* derived = nullptr;
    for (const QStringList& row : rows) {
        // Both sensors answered, so the two derived columns are there from the first row on; a
        // missing value is a dash and keeps its place.
        ASSERT_EQ(row.size(), 12) << row.join(QLatin1Char(' ')).toStdString();
        const bool one = row[0] != QLatin1String("-");
        const bool two = row[5] != QLatin1String("-");
        printed1 += one ? 1 : 0;
        printed2 += two ? 1 : 0;
        if (one && two) {
            // The times are compared as text, so the two slots must print the very same time, not
            // merely a close one.
            EXPECT_EQ(row[0], row[5]) << "one time axis: " << row.join(QLatin1Char(' ')).toStdString();
        }
        if (row[10] != QLatin1String("-"))
            derived = &row;
    }
    ASSERT_TRUE(derived) << out.toStdString();
    // The tolerance is a thousandth of the value: 94 ± 0.094 for the efficiency and 3.5 ± 0.0035
    // for the ratio.
    EXPECT_NEAR((*derived)[10].toDouble(), kEfficiencyPct, kEfficiencyPct * 0.001);
    EXPECT_NEAR((*derived)[11].toDouble(), kRatio, kRatio * 0.001);

    // The file holds both slots, slot 2's record and the pair; its export shows η and i.
    const auto loaded = LoadDataFile(file);
    ASSERT_TRUE(loaded.has_value()) << loaded.error().toStdString();
    EXPECT_EQ(loaded->end, LoadEnd::Complete);
    // Slot 1's record is in sensor, those of the further slots are in moreSensors, so index 0
    // there is slot 2.
    ASSERT_TRUE(loaded->data.sensor && loaded->data.moreSensors[0]);
    EXPECT_EQ(loaded->data.sensor->SensorID, 12345u);
    EXPECT_EQ(loaded->data.moreSensors[0]->SensorID, 12346u);
    ASSERT_TRUE(loaded->data.measuredPair());
    // The series of one quantity lie side by side by slot, so adding 1 gives slot 2. Equal counts
    // show that the file holds as many readings as were printed, none lost or added at the stop.
    EXPECT_EQ(loaded->data.series[ChartSeries::kTorque].count(), printed1);
    EXPECT_EQ(loaded->data.series[ChartSeries::kTorque + 1].count(), printed2);

    const QString text = home.file(QStringLiteral("gear.txt"));
    ASSERT_EQ(runCli({QStringLiteral("tzu"), QStringLiteral("export"), file, text}), 0);
    QFile exported(text);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    // A row: time, torque, speed, power of each slot, then η, i and the torque ratio.
    std::vector<QStringList> settled;
    // Four fields for each of two slots and three derived ones make 11, with the efficiency at
    // index 8 and the ratio at 9. Headings and rows with a gap fail the number test and are left
    // out.
    for (const QByteArray& line : exported.readAll().split('\n')) {
        const QStringList f = Fields(line);
        bool number = f.size() == 11;
        for (const QString& field : f) {
            bool ok = false;
            field.toDouble(&ok);
            number = number && ok;
        }
        if (number)
            settled.push_back(f);
    }
    // The averaging has settled in the last readings of the run.
    ASSERT_GE(settled.size(), 3u) << text.toStdString();
    // The size is unsigned, so the subtraction relies on the check above: with fewer than three
    // rows it would wrap to a huge index.
    for (std::size_t i = settled.size() - 3; i < settled.size(); ++i) {
        EXPECT_NEAR(settled[i][8].toDouble(), kEfficiencyPct, kEfficiencyPct * 0.001)
            << settled[i].join(QLatin1Char(' ')).toStdString();
        EXPECT_NEAR(settled[i][9].toDouble(), kRatio, kRatio * 0.001)
            << settled[i].join(QLatin1Char(' ')).toStdString();
    }
}

// Runs the same loss twice, once for each value of STOP_ALL_ON_LOSS. With 1 the run must end by
// itself; with 0 slot 1 must go on until the test ends the run.
TEST_F(CliRecordSlotsTest, AnUnpluggedSensorIsReportedForItsSlotAndTheOtherSlotFollowsTheSetting) {
    for (const bool goOn : {false, true}) {
        SCOPED_TRACE(goOn ? "go on with the others" : "stop all");
        // Both rounds share the fixture. Text left from the first would satisfy the wait for three
        // rows before the second record had printed anything.
        out.clear();
        err.clear();
        // The setting has to be in place before the record is started below.
        home.write(QStringLiteral("Settings.INI"),
                   goOn ? "[Options]\r\nSTOP_ALL_ON_LOSS=0\r\n" : "[Options]\r\nSTOP_ALL_ON_LOSS=1\r\n");
        startGearbox();
        const QString file = home.file(goOn ? QStringLiteral("on.tzu") : QStringLiteral("stop.tzu"));
        // With 0 seconds there is no time limit, so the end can only come from the loss of the
        // sensor or from the test.
        startRecord(twoPorts() + QStringList{QStringLiteral("--seconds"), QStringLiteral("0"),
                                             QStringLiteral("--average"), QStringLiteral("0.2"),
                                             QStringLiteral("--out"), file});
        readUntil([&] { return Rows(out).size() >= 3; });
        ASSERT_GE(Rows(out).size(), 3u) << err.toStdString();
        // The output sensor is unplugged: its simulator goes away with its pseudo-terminal.
        follower->stop();
        readUntil([&] { return err.contains("slot 2 (port 2)"); });
        EXPECT_TRUE(err.contains("slot 2 (port 2)")) << err.toStdString();
        if (goOn) {
            // Slot 1 measures on beside the dashes of slot 2.
            const auto alone = [&] {
                // Counts the rows in which slot 1 has a reading and slot 2 a dash.
                int n = 0;
                for (const QStringList& row : Rows(out))
                    n += row[5] == QLatin1String("-") && row[0] != QLatin1String("-") ? 1 : 0;
                return n;
            };
            readUntil([&] { return alone() >= 3; });
            ASSERT_GE(alone(), 3) << out.toStdString() << err.toStdString();
            EXPECT_EQ(record.state(), QProcess::Running);
            record.terminate();
        }
        finish();
        // A lost sensor gives exit code 1 in both rounds, even where the other slot went on and
        // the run was ended by a plain terminate(). The readings are still written, as the file
        // shows.
        EXPECT_EQ(record.exitCode(), 1) << err.toStdString();

        const auto loaded = LoadDataFile(file);
        ASSERT_TRUE(loaded.has_value()) << loaded.error().toStdString();
        const CSeriesData& torque1 = loaded->data.series[ChartSeries::kTorque];
        const CSeriesData& torque2 = loaded->data.series[ChartSeries::kTorque + 1];
        EXPECT_FALSE(torque2.empty());
        // Every reading slot 1 printed is in the file, in order.
        const std::vector<double> printed = SlotOneTimes(out);
        // Asserted before the loop, which uses the printed count to index the file's series.
        ASSERT_EQ(torque1.count(), printed.size()) << out.toStdString();
        // The tolerance is just over a millisecond while readings are 0.2 s apart, so a missing or
        // exchanged reading could not pass.
        for (std::size_t i = 0; i < printed.size(); ++i)
            EXPECT_NEAR(torque1.x(i), printed[i], 0.0011) << i;
        if (goOn) {
            // Slot 1 measured on after the loss, so its last reading must be later than slot 2's.
            EXPECT_GT(torque1.x(torque1.count() - 1), torque2.x(torque2.count() - 1));
        }
        // The old simulators must be gone before the next round. Assigning a new one in
        // startGearbox() would build it first and destroy the old one after, so two leaders would
        // use the same gear.load for a while.
        leader.reset();
        follower.reset();
    }
}

TEST_F(CliRecordSlotsTest, ASlotWhoseSensorDoesNotAnswerIsReportedAndTheOtherIsRecorded) {
    leader = std::make_unique<CSimulatedSensor>();
    ASSERT_TRUE(leader->started());
    // The delay holds back this sensor's answer to the ID request for so long that the record
    // gives up on the slot.
    follower = std::make_unique<CSimulatedSensor>(std::vector<std::string>{"--id-delay", "1000"});
    ASSERT_TRUE(follower->started());
    const QString file = home.file(QStringLiteral("one.tzu"));
    startRecord(twoPorts() + QStringList{QStringLiteral("--seconds"), QStringLiteral("1.2"),
                                         QStringLiteral("--average"), QStringLiteral("0.2"),
                                         QStringLiteral("--out"), file});
    finish();
    // One silent slot makes the exit code 1 although the other slot was recorded and saved.
    EXPECT_EQ(record.exitCode(), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("slot 2: no answer from the sensor on port 2 (%1)")
                                 .arg(QString::fromStdString(follower->path()))
                                 .toLocal8Bit()))
        << err.toStdString();
    const auto loaded = LoadDataFile(file);
    ASSERT_TRUE(loaded.has_value()) << loaded.error().toStdString();
    EXPECT_FALSE(loaded->data.series[ChartSeries::kTorque].empty());
    EXPECT_TRUE(loaded->data.series[ChartSeries::kTorque + 1].empty());
    // Without an answer there is no sensor record for slot 2, and so no pair to derive an
    // efficiency from.
    EXPECT_FALSE(loaded->data.moreSensors[0]);
    EXPECT_FALSE(loaded->data.measuredPair());
}

// SIGKILL cannot be caught, so the record gets no chance to write its file or close the journal.
// The test checks what is left on disk, then has the tool rebuild a file from it and compares the
// two.
TEST_F(CliRecordSlotsTest, AKilledTwoSlotRecordIsRecoveredFromItsJournalWithBothSlots) {
    startGearbox();
    const QString file = home.file(QStringLiteral("crash.tzu"));
    startRecord(twoPorts() + QStringList{QStringLiteral("--seconds"), QStringLiteral("0"),
                                         QStringLiteral("--average"), QStringLiteral("0.2"),
                                         QStringLiteral("--out"), file});
    // Readings printed well before the kill have reached the journal (it syncs every half second).
    readUntil([&] { return Rows(out).size() >= 15; });
    ASSERT_GE(Rows(out).size(), 15u) << err.toStdString();
    ::kill(static_cast<pid_t>(record.processId()), SIGKILL);
    // Collects the rows that were still in the pipe when the record was killed.
    finish();
    EXPECT_FALSE(QFileInfo::exists(file));

    // The journal lies beside the output under its full name: crash.tzu.tzj.
    const QString journalPath = file + QStringLiteral(".tzj");
    const auto journal = ReadJournalFile(journalPath);
    ASSERT_TRUE(journal) << qPrintable(journal.error());
    EXPECT_FALSE(journal->header.closed);
    // The array has a place for each of the four slots, and the bound check in the loop keeps a
    // slot number read from the file from indexing past it.
    std::array<std::size_t, 4> perSlot{};
    for (const SJournalReading& r : journal->readings)
        if (r.slot < perSlot.size())
            ++perSlot[r.slot];
    // Fewer readings are asked for than the 15 rows printed, because the last ones before the kill
    // may not have reached the journal.
    EXPECT_GE(perSlot[0], 5u);
    EXPECT_GE(perSlot[1], 5u);
    EXPECT_EQ(perSlot[2] + perSlot[3], 0u);

    const QString recovered = home.file(QStringLiteral("recovered.tzu"));
    ASSERT_EQ(runCli({QStringLiteral("journal"), QStringLiteral("recover"), journalPath,
                      QStringLiteral("--out"), recovered}),
              0);
    const auto loaded = LoadDataFile(recovered);
    ASSERT_TRUE(loaded.has_value()) << loaded.error().toStdString();
    // The recovered file is compared with the journal, not with the printed rows: every reading in
    // the journal must come back in all three series of its slot.
    for (int slot : {0, 1}) {
        EXPECT_EQ(loaded->data.series[ChartSeries::kTorque + slot].count(), perSlot[slot]) << slot;
        EXPECT_EQ(loaded->data.series[ChartSeries::kSpeed + slot].count(), perSlot[slot]) << slot;
        EXPECT_EQ(loaded->data.series[ChartSeries::kPower + slot].count(), perSlot[slot]) << slot;
    }
    // The journal kept slot 2's record and the pair: the recovered file derives as the saved one.
    ASSERT_TRUE(loaded->data.moreSensors[0]);
    EXPECT_EQ(loaded->data.moreSensors[0]->SensorID, 12346u);
    EXPECT_TRUE(loaded->data.measuredPair());
    // The first readings of both slots as they were printed.
    const std::vector<QStringList> rows = Rows(out);
    // Within a row the torque is the second of a slot's five fields, so slot 1 has it at index 1
    // and slot 2 at 5 + 1 = 6.
    EXPECT_NEAR(loaded->data.series[ChartSeries::kTorque].y(0), rows[0][1].toDouble(), 0.001);
    EXPECT_NEAR(loaded->data.series[ChartSeries::kTorque + 1].y(0), rows[0][6].toDouble(), 0.001);
}

TEST_F(CliRecordSlotsTest, BurstRecordsEveryOpenSlot) {
    startGearbox();
    // The folder is made first and handed to the burst as its output place; the files get their
    // names from the tool.
    QDir(home.dir()).mkpath(QStringLiteral("burst"));
    const QString dir = home.file(QStringLiteral("burst"));
    QByteArray printed;
    const int code = runCli(
        QStringList{QStringLiteral("burst")} + twoPorts() +
            QStringList{QStringLiteral("--seconds"), QStringLiteral("2"), QStringLiteral("--out"), dir},
        &printed);
    ASSERT_EQ(code, 0) << printed.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/Record1.txt")));
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/Record2.txt")));
    EXPECT_TRUE(printed.contains("slot 1: samples:")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("slot 2: samples:")) << printed.toStdString();
    // Besides one text file per slot the burst leaves a summary, in which both open slots must
    // have torque and speed.
    const auto summary = LoadDataFile(dir + QStringLiteral("/temp.tzu"));
    ASSERT_TRUE(summary.has_value()) << summary.error().toStdString();
    for (int slot : {0, 1}) {
        EXPECT_FALSE(summary->data.series[ChartSeries::kTorque + slot].empty()) << slot;
        EXPECT_FALSE(summary->data.series[ChartSeries::kSpeed + slot].empty()) << slot;
    }
    // Slot 3 was not opened, so its series must stay empty.
    EXPECT_TRUE(summary->data.series[ChartSeries::kTorque + 2].empty());
}

TEST_F(CliRecordSlotsTest, PortsAndDevicesThatDoNotPairGiveUsage) {
    // In order: a port named twice, two devices for one port, devices before the port they belong
    // to, five ports for four slots, and two values that are no port number.
    const QStringList bad[] = {
        {"--port", "1", "--port", "1"},
        {"--port", "1", "--device", "a", "--device", "b"},
        {"--device", "a", "--device", "b", "--port", "1"},
        {"--port", "1", "--port", "2", "--port", "3", "--port", "4", "--port", "5"},
        {"--port", "1", "--port", "0"},
        {"--port", "1", "--port", "x"},
    };
    for (const char* command : {"record", "burst"})
        for (const QStringList& ports : bad) {
            // The rest of the command line is complete, so the ports and devices are the only
            // reason left to refuse it.
            const QStringList args = QStringList{QString::fromLatin1(command)} + ports +
                                     QStringList{"--seconds", "2", "--out", home.file(QStringLiteral("x"))};
            QProcess run;
            run.start(CliPath(), args);
            ASSERT_TRUE(run.waitForFinished(30000));
            EXPECT_EQ(run.exitCode(), 2) << args.join(QLatin1Char(' ')).toStdString();
            EXPECT_TRUE(run.readAllStandardError().contains("usage"))
                << args.join(QLatin1Char(' ')).toStdString();
        }
}
