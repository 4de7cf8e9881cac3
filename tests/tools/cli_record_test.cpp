// momentrix-cli record against the sensor simulator on a pseudo-terminal.
#include "core/datafile/datafile.h"

#include "support/temphome.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <memory>

namespace {

QString SimulatorPath() {
    return BuildDir() + QStringLiteral("/momentrix-sensor-sim");
}

QString CliPath() {
    return BuildDir() + QStringLiteral("/momentrix-cli");
}

// The simulator prints its pseudo-terminal's path as its first line.
class Simulator {
public:
    explicit Simulator(const QStringList& args = {}) {
        m_process.start(SimulatorPath(), QStringList{QStringLiteral("--quiet")} + args);
        if (!m_process.waitForStarted(30000))
            return;
        while (!m_process.canReadLine() && m_process.waitForReadyRead(30000)) {
        }
        m_pty = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }
    ~Simulator() {
        m_process.kill();
        m_process.waitForFinished(30000);
    }
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    const QString& pty() const { return m_pty; }

private:
    QProcess m_process;
    QString m_pty;
};

class CliRecordTest : public TempHomeTest {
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
        env.insert(QStringLiteral("MOMENTRIX_PORT1"), simulator->pty());
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        process.setProcessEnvironment(env);
        process.start(CliPath(), QStringList{QStringLiteral("record")} + args);
        ASSERT_TRUE(process.waitForStarted(30000));
    }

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
        const auto loaded = LoadDataFile(path);
        ASSERT_TRUE(loaded.has_value()) << loaded.error().toStdString();
        EXPECT_EQ(loaded->end, LoadEnd::Complete);
        EXPECT_EQ(loaded->data.header.Version, 1);
        ASSERT_TRUE(loaded->data.sensor.has_value());
        EXPECT_EQ(loaded->data.sensor->SensorID, 12345);
        const auto& series = loaded->data.series;
        EXPECT_EQ(series[ChartSeries::kTorque].count(), static_cast<std::size_t>(readings));
        EXPECT_EQ(series[ChartSeries::kPower].count(), static_cast<std::size_t>(readings));
        EXPECT_EQ(series[ChartSeries::kSpeed].count(), static_cast<std::size_t>(readings));
        for (int i : {1, 2, 3, 5, 6, 7, 9, 10, 11, 12})
            EXPECT_TRUE(series[static_cast<std::size_t>(i)].empty()) << i;
        EXPECT_EQ(series[ChartSeries::kPower + 1].title, QStringLiteral("Мощность 2"));
        EXPECT_EQ(series[ChartSeries::kMarker].title, QStringLiteral("MSeries"));
        for (std::size_t j = 1; j < series[0].count(); ++j)
            EXPECT_GT(series[0].x(j), series[0].x(j - 1));
    }

    std::unique_ptr<Simulator> simulator;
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
    const int readings = readingLines(text);
    EXPECT_GE(readings, 2);
    EXPECT_TRUE(text.contains(QByteArray::number(readings) + " readings written to")) << text.toStdString();
    expectRecording(out, readings);

    QProcess info;
    info.start(CliPath(), {"tzu", "info", out});
    ASSERT_TRUE(info.waitForFinished(60000));
    EXPECT_EQ(info.exitCode(), 0);
    EXPECT_TRUE(info.readAllStandardOutput().contains("SensorID: 12345"));
}

TEST_F(CliRecordTest, TheTorqueSeriesAreTitledFromTheSlotSetup) {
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
    startCli(record, {"--port", "1", "--seconds", "0", "--average", "0.2", "--out", out});
    QByteArray text;
    while (readingLines(text) < 2 && record.waitForReadyRead(30000))
        text += record.readAllStandardOutput();
    ASSERT_GE(readingLines(text), 2) << text.toStdString();
    ::kill(static_cast<pid_t>(record.processId()), SIGINT);
    ASSERT_TRUE(record.waitForFinished(60000));
    text += record.readAllStandardOutput();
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
    EXPECT_FALSE(QFile::exists(out));
}
