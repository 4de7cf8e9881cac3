// momentrix-cli record --mqtt and lab listen against a real Mosquitto broker on the loopback, read
// back with mosquitto_sub.
#include "core/datafile/datafile.h"

#include "support/mosquittobroker.h"
#include "support/simulatorprocess.h"
#include "support/temphome.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <csignal>
#include <memory>
#include <optional>

namespace {

QString CliPath() {
    return BuildDir() + QStringLiteral("/momentrix-cli");
}

// Bytes that do not parse as a JSON object give an empty object, so a bad payload shows up as
// failed comparisons on default values, not as a crash.
QJsonObject Json(const QByteArray& payload) {
    return QJsonDocument::fromJson(payload).object();
}

using Messages = QList<MqttSubscriber::Message>;

// Matches the whole topic and keeps the order of arrival. CompleteInOrder and the front and back
// checks on status messages depend on that order.
QList<QJsonObject> Payloads(const Messages& messages, const QString& topic) {
    QList<QJsonObject> out;
    for (const auto& m : messages)
        if (m.topic == topic)
            out.append(Json(m.payload));
    return out;
}

// Scans the list from the start on every call, so it can serve as a waitFor condition on a list
// that is still growing.
bool HasEvent(const Messages& messages, const QString& bench, const char* event) {
    for (const QJsonObject& o : Payloads(messages, QStringLiteral("momentrix/v1/%1/experiment").arg(bench)))
        if (o.value(QStringLiteral("event")).toString() == QLatin1String(event))
            return true;
    return false;
}

// Gives the first matching event, or nullopt when the bench has announced none. A caller that
// dereferences it directly must first have waited for that event.
std::optional<QJsonObject> Event(const Messages& messages, const QString& bench, const char* event) {
    for (const QJsonObject& o : Payloads(messages, QStringLiteral("momentrix/v1/%1/experiment").arg(bench)))
        if (o.value(QStringLiteral("event")).toString() == QLatin1String(event))
            return o;
    return std::nullopt;
}

// The bench's readings, each once (QoS 1 may bring one twice around a reconnect: its seq tells),
// after checking that every new seq is the next one: nothing is missing and nothing out of order.
QList<QJsonObject> CompleteInOrder(const Messages& messages, const QString& bench) {
    QList<QJsonObject> readings;
    for (const QJsonObject& o : Payloads(messages, QStringLiteral("momentrix/v1/%1/reading").arg(bench))) {
        // A reading without seq becomes -1, which is below any size and is skipped here like a
        // repeat; the count check against the file then comes out short.
        const qint64 seq = o.value(QStringLiteral("seq")).toInteger(-1);
        // The size of the list is the next seq expected. With 0, 1 and 2 accepted, a repeated 2 is
        // skipped and 3 is appended. A 4 arriving instead fails the check but is still appended,
        // so the readings after it fail too and a late 3 counts as a repeat.
        if (seq < readings.size())
            continue;
        EXPECT_EQ(seq, readings.size()) << "a reading missing or out of order";
        readings.append(o);
    }
    return readings;
}

// The readings as published against the experiment the bench saved: the same count and, point by
// point, the same time, torque, power and speed.
void ExpectSameAsFile(const QList<QJsonObject>& readings, const QString& path) {
    const CExpected<SLoadedDataFile> file = LoadDataFile(path);
    // ASSERT returns from this helper alone: the calling test goes on with its later checks,
    // already marked as failed.
    ASSERT_TRUE(file.has_value()) << path.toStdString();
    const SExperimentData& data = file->data;
    // Must come before the loop, which uses the index of a published reading to address the points
    // of the file.
    ASSERT_EQ(data.series[ChartSeries::kTorque].count(), static_cast<std::size_t>(readings.size()));
    for (qsizetype i = 0; i < readings.size(); ++i) {
        const QJsonObject& r = readings[i];
        const auto at = static_cast<std::size_t>(i);
        EXPECT_EQ(r.value(QStringLiteral("slot")).toInt(), 0);
        // JSON carries doubles. Both sides are compared as float and without tolerance, so a value
        // must survive publishing and saving unchanged at that precision.
        EXPECT_EQ(static_cast<float>(r.value(QStringLiteral("time")).toDouble()),
                  data.series[ChartSeries::kTorque].x(at));
        EXPECT_EQ(static_cast<float>(r.value(QStringLiteral("torque")).toDouble()),
                  data.series[ChartSeries::kTorque].y(at));
        EXPECT_EQ(static_cast<float>(r.value(QStringLiteral("power")).toDouble()),
                  data.series[ChartSeries::kPower].y(at));
        EXPECT_EQ(static_cast<float>(r.value(QStringLiteral("speed")).toDouble()),
                  data.series[ChartSeries::kSpeed].y(at));
        // Temperature is checked for presence alone; its value is not compared with the file.
        EXPECT_TRUE(r.contains(QStringLiteral("temperature")));
    }
}

// Lowercase hex of the whole file. A file that cannot be opened gives an empty string, which
// cannot equal a real digest.
QString Sha256Of(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
}

// Counts the lines of record's output that have five fields and a number in the first, which
// leaves out headings and messages. Callers pass the whole output gathered so far, so a line cut
// between two reads is counted once enough of it has arrived.
int ReadingLines(const QByteArray& out) {
    int lines = 0;
    for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        bool time = false;
        if (fields.size() == 5)
            fields[0].toDouble(&time);
        lines += time ? 1 : 0;
    }
    return lines;
}

// Gives each test its own running sensor simulator and a way to start record on it. Tests create
// their broker themselves, because its configuration and its stops and restarts differ from test
// to test.
class CliLabTest : public CTempHomeTest {
protected:
    void SetUp() override {
        // Checked before the simulator is made: a skip here leaves SetUp at once, the test body
        // does not run and sensor stays null.
        if (!MosquittoBroker::available())
            GTEST_SKIP() << "mosquitto is not installed (scripts/bootstrap)";
        sensor = std::make_unique<CSimulatorProcess>("momentrix-sensor-sim", std::vector<std::string>{});
        ASSERT_TRUE(sensor->started());
    }

    // record on the test's simulator; `home` another program folder (two benches side by side).
    void startRecord(QProcess& record, const QStringList& args, const CSimulatorProcess* other = nullptr,
                     const QString& homeDir = {}) const {
        // Starts from this process's environment, so the child inherits whatever is set there; the
        // entries below override single variables.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Ties --port 1 to the simulator's path. Two benches can therefore both use port 1, each
        // in its own process with its own value.
        env.insert(QStringLiteral("MOMENTRIX_PORT1"),
                   QString::fromStdString((other ? other : sensor.get())->path()));
        // Fixes the locale of the child, so the number and message texts that the tests search do
        // not depend on the host's language.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        if (!homeDir.isEmpty())
            env.insert(QStringLiteral("MOMENTRIX_HOME"), homeDir);
        // Must come before start, since QProcess hands the environment over when it launches the
        // program.
        record.setProcessEnvironment(env);
        // The averaging of 0.1 given here is the value that the first test expects back in the
        // settings of the started event.
        record.start(CliPath(),
                     QStringList{QStringLiteral("record"), QStringLiteral("--port"), QStringLiteral("1"),
                                 QStringLiteral("--average"), QStringLiteral("0.1")} +
                         args);
        ASSERT_TRUE(record.waitForStarted(30000));
    }

    // Created in SetUp and not as a plain member, so no simulator is launched for a skipped test.
    // It outlives the record processes, which are locals of the test body.
    std::unique_ptr<CSimulatorProcess> sensor;
};

// One full run of two seconds, checked from both ends: what the subscriber heard must agree with
// the file the bench saved and with the events around it.
TEST_F(CliLabTest, ReadingsArriveCompleteInOrderAndEqualToTheSavedFile) {
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start()) << broker.log().toStdString();
    // Subscribed before record starts, so the earliest messages of the run are heard as well.
    MqttSubscriber sub(broker, QStringLiteral("momentrix/v1/#"), QStringLiteral("momentrix/v1/probe/status"));
    ASSERT_TRUE(sub.subscribed());

    QProcess record;
    const QString out = home.file(QStringLiteral("a.tzu"));
    startRecord(record,
                {QStringLiteral("--seconds"), QStringLiteral("2"), QStringLiteral("--out"), out,
                 QStringLiteral("--mqtt"), broker.url(), QStringLiteral("--bench"), QStringLiteral("b1")});
    ASSERT_TRUE(record.waitForFinished(60000));
    ASSERT_EQ(record.exitCode(), 0) << record.readAllStandardError().toStdString();
    // The end of the process does not mean that its last messages have reached the subscriber.
    // Without this wait the copy taken below could miss the end of the run.
    ASSERT_TRUE(sub.waitFor([](const Messages& m) { return HasEvent(m, QStringLiteral("b1"), "saved"); }));

    const Messages messages = sub.messages();
    const QList<QJsonObject> readings = CompleteInOrder(messages, QStringLiteral("b1"));
    // Two seconds at an averaging of 0.1 s make about twenty readings, so more than five leaves
    // room for a slow start. It also keeps readings.front() below from being called on an empty
    // list.
    ASSERT_GT(readings.size(), 5);
    ExpectSameAsFile(readings, out);

    const auto stopped = Event(messages, QStringLiteral("b1"), "stopped");
    ASSERT_TRUE(stopped);
    // The bench's own count must equal the count after repeats are removed, not the number of
    // messages delivered.
    EXPECT_EQ(stopped->value(QStringLiteral("readings")).toInteger(), readings.size());
    const auto saved = Event(messages, QStringLiteral("b1"), "saved");
    // The event carries the bare file name, although --out was given a full path.
    EXPECT_EQ(saved->value(QStringLiteral("file")).toString(), QStringLiteral("a.tzu"));
    // Hashes the file as it lies on disk now, so the announced digest must cover its final
    // content.
    EXPECT_EQ(saved->value(QStringLiteral("sha256")).toString(), Sha256Of(out));
    const auto started = Event(messages, QStringLiteral("b1"), "started");
    ASSERT_TRUE(started);
    // Readings carry the start of their experiment, which ties them to the started event.
    EXPECT_EQ(started->value(QStringLiteral("start")).toString(),
              readings.front().value(QStringLiteral("start")).toString());
    // Compared as float because the setting may have been stored as one: 0.1 as a float, widened
    // to double, is about 0.1000000015 and would fail an exact comparison with 0.1.
    EXPECT_FLOAT_EQ(
        started->value(QStringLiteral("settings")).toObject().value(QStringLiteral("averaging")).toDouble(),
        0.1);

    const QList<QJsonObject> status = Payloads(messages, QStringLiteral("momentrix/v1/b1/status"));
    // At least two messages, so that the first and the last are different ones: online when the
    // bench appears, offline when it leaves.
    ASSERT_GE(status.size(), 2);
    EXPECT_EQ(status.front().value(QStringLiteral("state")).toString(), QStringLiteral("online"));
    EXPECT_FALSE(status.front().value(QStringLiteral("version")).toString().isEmpty());
    EXPECT_EQ(status.back().value(QStringLiteral("state")).toString(), QStringLiteral("offline"));
    const QList<QJsonObject> sensorRecord = Payloads(messages, QStringLiteral("momentrix/v1/b1/sensor/0"));
    ASSERT_FALSE(sensorRecord.isEmpty());
    // SetUp starts the simulator without options, so this is its default ID.
    EXPECT_EQ(sensorRecord.front().value(QStringLiteral("SensorID")).toInt(), 12345);
}

// Takes the broker away during a run and brings it back. Readings from before, during and after
// the gap must all arrive, with repeats allowed and holes not.
TEST_F(CliLabTest, BrokerStoppedAndStartedAgainMidRunLosesNoReading) {
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start()) << broker.log().toStdString();
    MqttSubscriber sub(broker, QStringLiteral("momentrix/v1/#"), QStringLiteral("momentrix/v1/probe/status"));
    ASSERT_TRUE(sub.subscribed());
    // Counts deliveries, repeats included. That is enough to see progress; the exact check is left
    // to CompleteInOrder.
    auto readingCount = [](const Messages& m) {
        return Payloads(m, QStringLiteral("momentrix/v1/b1/reading")).size();
    };

    QProcess record;
    const QString out = home.file(QStringLiteral("a.tzu"));
    // With --seconds 0 the run has no end of its own and lasts until the SIGINT below.
    startRecord(record,
                {QStringLiteral("--seconds"), QStringLiteral("0"), QStringLiteral("--out"), out,
                 QStringLiteral("--mqtt"), broker.url(), QStringLiteral("--bench"), QStringLiteral("b1")});
    // Proves that the bench has connected and is publishing before the broker is stopped, so the
    // test covers a reconnect and not a late first connection.
    ASSERT_TRUE(sub.waitFor([&](const Messages& m) { return readingCount(m) >= 5; }));

    broker.stop();
    // Readings measured while the broker is away: the bench prints them, nobody can take them.
    QByteArray printed = record.readAllStandardOutput();
    // The baseline for the wait below: if 7 lines have been read so far, the wait ends at 17.
    const int before = ReadingLines(printed);
    ASSERT_TRUE(WaitUntil([&] {
        // There is no running event loop here, so this call is what moves data from the pipe into
        // the buffer. The short timeout lets WaitUntil test its condition again soon.
        record.waitForReadyRead(10);
        printed += record.readAllStandardOutput();
        return ReadingLines(printed) >= before + 10;
    }));
    // Taken while the broker is down, so the growth awaited after the restart comes through the
    // new connection.
    const qsizetype heardBefore = readingCount(sub.messages());

    // The bench and the subscriber were given the address once, at their start, so the restarted
    // broker has to be reachable at that same address.
    ASSERT_TRUE(broker.start()) << broker.log().toStdString();
    // The bench catches up: more readings arrive than were heard before the broker went.
    ASSERT_TRUE(sub.waitFor([&](const Messages& m) { return readingCount(m) >= heardBefore + 10; }));
    ::kill(static_cast<pid_t>(record.processId()), SIGINT);
    // SIGINT must end the run in the regular way: exit code 0, the file saved and the saved event
    // published.
    ASSERT_TRUE(record.waitForFinished(60000));
    ASSERT_EQ(record.exitCode(), 0) << record.readAllStandardError().toStdString();
    ASSERT_TRUE(sub.waitFor([](const Messages& m) { return HasEvent(m, QStringLiteral("b1"), "saved"); }));

    const Messages messages = sub.messages();
    const QList<QJsonObject> readings = CompleteInOrder(messages, QStringLiteral("b1"));
    // The count includes the readings taken while the broker was away, so any that were dropped
    // would show up here.
    EXPECT_EQ(Event(messages, QStringLiteral("b1"), "stopped")->value(QStringLiteral("readings")).toInteger(),
              readings.size());
    ExpectSameAsFile(readings, out);
}

TEST_F(CliLabTest, LastWillSaysOfflineAfterThePublisherIsKilled) {
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start()) << broker.log().toStdString();
    MqttSubscriber sub(broker, QStringLiteral("momentrix/v1/b1/status"),
                       QStringLiteral("momentrix/v1/b1/status"));
    ASSERT_TRUE(sub.subscribed());
    // Looks at the newest message alone, since the state changes from online to offline on the
    // same topic. With no message yet it gives an empty string, which matches neither state.
    auto lastState = [](const Messages& m) {
        return m.isEmpty() ? QString() : Json(m.back().payload).value(QStringLiteral("state")).toString();
    };

    QProcess record;
    startRecord(record, {QStringLiteral("--seconds"), QStringLiteral("0"), QStringLiteral("--out"),
                         home.file(QStringLiteral("a.tzu")), QStringLiteral("--mqtt"), broker.url(),
                         QStringLiteral("--bench"), QStringLiteral("b1")});
    // The kill has to wait for online: by then the broker holds the session and its will, and the
    // offline awaited below can only be a later message.
    ASSERT_TRUE(sub.waitFor([&](const Messages& m) { return lastState(m) == QLatin1String("online"); }));
    ::kill(static_cast<pid_t>(record.processId()), SIGKILL);
    // SIGKILL cannot be caught, so the process has no chance to publish offline itself. The broker
    // sends the will when the connection breaks without a disconnect. The exit code is not
    // checked, as this is no regular end.
    ASSERT_TRUE(record.waitForFinished(60000));
    EXPECT_TRUE(sub.waitFor([&](const Messages& m) { return lastState(m) == QLatin1String("offline"); }));
}

// One broker setup and the text expected for it. The case with the right password is the
// counterpart that shows the setup itself can connect.
struct BrokerTrouble {
    const char* name;
    bool tls;             // mqtts:// to a broker that speaks plain MQTT
    const char* password; // in the password file
    const char* shown;    // what standard error says
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BrokerTrouble. Without it, failures would print the struct as raw bytes.
void PrintTo(const BrokerTrouble& c, std::ostream* os) {
    *os << c.name;
}

class CliLabTroubleTest : public CliLabTest, public ::testing::WithParamInterface<BrokerTrouble> {};

// Whatever becomes of the connection, record must exit with 0 and leave a file with readings in
// it; the broker's answer may only change what standard error says.
TEST_P(CliLabTroubleTest, IsShownAndMeasuringGoesOn) {
    const BrokerTrouble& trouble = GetParam();
    QTemporaryDir secrets;
    const QString passwd = secrets.filePath(QStringLiteral("passwd"));
    QProcess tool;
    // Creates a new password file with the one user bench, whose password is right in each case.
    // The cases differ in what the bench is told, not in what the broker accepts.
    tool.start(QStringLiteral("mosquitto_passwd"), {QStringLiteral("-b"), QStringLiteral("-c"), passwd,
                                                    QStringLiteral("bench"), QStringLiteral("right")});
    ASSERT_TRUE(tool.waitForFinished(30000));
    ASSERT_EQ(tool.exitCode(), 0);
    MosquittoBroker broker(QStringLiteral("allow_anonymous false\npassword_file %1\n").arg(passwd));
    ASSERT_TRUE(broker.start()) << broker.log().toStdString();

    const QString passwordFile = home.file(QStringLiteral("mqtt.secret"));
    // The text ends with a newline, so the case with the right password also shows that the line
    // end is not taken as part of the password.
    home.write(QStringLiteral("mqtt.secret"), QByteArray(trouble.password) + '\n');
    QFile::setPermissions(passwordFile, QFile::ReadOwner | QFile::WriteOwner);
    // The credentials reach record through its settings file; the command line carries just the
    // address. The file must be in place before record starts.
    home.write(
        QStringLiteral("Settings.INI"),
        QStringLiteral("[Network]\nMQTT_USER=bench\nMQTT_PASSWORD_FILE=%1\n").arg(passwordFile).toUtf8());
    // The port is the same in each case. With mqtts the client begins a TLS handshake with a
    // listener that speaks plain MQTT, so no connection comes about.
    const QString url =
        QStringLiteral("%1://127.0.0.1:%2").arg(trouble.tls ? "mqtts" : "mqtt").arg(broker.port());

    QProcess record;
    const QString out = home.file(QStringLiteral("a.tzu"));
    startRecord(record, {QStringLiteral("--seconds"), QStringLiteral("1.5"), QStringLiteral("--out"), out,
                         QStringLiteral("--mqtt"), url, QStringLiteral("--bench"), QStringLiteral("b1")});
    ASSERT_TRUE(record.waitForFinished(60000));
    const QString err = QString::fromUtf8(record.readAllStandardError());
    EXPECT_EQ(record.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(err.contains(QLatin1String(trouble.shown))) << err.toStdString();
    // Both words are searched for in each case, so the text expected from a case must contain
    // neither of them, or the check would fail on a correct message.
    EXPECT_FALSE(err.contains(QLatin1String("right")) || err.contains(QLatin1String("wrong")))
        << "the password is never shown";
    const CExpected<SLoadedDataFile> file = LoadDataFile(out);
    ASSERT_TRUE(file.has_value());
    EXPECT_GT(file->data.series[ChartSeries::kTorque].count(), 3u);
}

// The last argument turns the case name into the end of the test name, as in
// IsShownAndMeasuringGoesOn/WrongPassword. GoogleTest needs such names to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Broker, CliLabTroubleTest,
                         ::testing::Values(BrokerTrouble{"RightPassword", false, "right", "lab: connected"},
                                           BrokerTrouble{"WrongPassword", false, "wrong", "not authorised"},
                                           BrokerTrouble{"TlsFailure", true, "right", "lab: not connected"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs a listener and two benches at once on one broker. The listener has to keep the interleaved
// messages apart and archive each experiment exactly as its bench saved it.
TEST_F(CliLabTest, ListenArchivesTwoBenchesAsFilesEqualToTheirOwnSaves) {
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start()) << broker.log().toStdString();
    CSimulatorProcess secondSensor("momentrix-sensor-sim", {});
    ASSERT_TRUE(secondSensor.started());
    // Gives the second bench a program folder of its own, so the two record processes share
    // neither settings nor output.
    QTemporaryDir secondHome;
    const QString archive = home.file(QStringLiteral("archive"));

    QProcess listen;
    listen.start(CliPath(), {QStringLiteral("lab"), QStringLiteral("listen"), broker.url(),
                             QStringLiteral("--archive"), archive});
    ASSERT_TRUE(listen.waitForStarted(30000));
    QByteArray listenErr;
    QByteArray listenOut;
    // The benches may start once the listener has reported itself; messages sent earlier could
    // pass it by.
    ASSERT_TRUE(WaitUntil([&] {
        listen.waitForReadyRead(10);
        listenErr += listen.readAllStandardError();
        return listenErr.contains("listening to");
    })) << listenErr.toStdString();

    QProcess first;
    QProcess second;
    const QString firstOut = home.file(QStringLiteral("first.tzu"));
    const QString secondOut = secondHome.filePath(QStringLiteral("second.tzu"));
    startRecord(first, {QStringLiteral("--seconds"), QStringLiteral("2"), QStringLiteral("--out"), firstOut,
                        QStringLiteral("--mqtt"), broker.url(), QStringLiteral("--bench"),
                        QStringLiteral("bench-1")});
    startRecord(second,
                {QStringLiteral("--seconds"), QStringLiteral("3"), QStringLiteral("--out"), secondOut,
                 QStringLiteral("--mqtt"), broker.url(), QStringLiteral("--bench"),
                 QStringLiteral("bench-2")},
                &secondSensor, secondHome.path());
    // Both processes are already running, so waiting for one after the other does not keep the
    // runs of 2 and 3 seconds from overlapping.
    ASSERT_TRUE(first.waitForFinished(60000));
    ASSERT_TRUE(second.waitForFinished(60000));
    ASSERT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    ASSERT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

    // Both saves were announced: the archive holds what it will hold.
    ASSERT_TRUE(WaitUntil([&] {
        listen.waitForReadyRead(10);
        listenOut += listen.readAllStandardOutput();
        // One saved event is expected from each bench. The word archived may turn up more often in
        // the output, hence the looser bound.
        return listenOut.count("\"event\":\"saved\"") == 2 && listenOut.count(" archived ") >= 2;
    })) << listenOut.right(2000).toStdString();
    // On Unix this sends SIGTERM. The listener has to treat it as a normal stop, since the exit
    // code must be 0.
    listen.terminate();
    ASSERT_TRUE(listen.waitForFinished(30000));
    EXPECT_EQ(listen.exitCode(), 0);

    // Sorting by name puts the file of bench-1 before that of bench-2, so the indexes below are
    // fixed whichever was archived first.
    const QStringList files = QDir(archive).entryList({QStringLiteral("*.tzu")}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 2) << files.join(u' ').toStdString();
    auto bytes = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    EXPECT_TRUE(files[0].startsWith(QLatin1String("bench-1-")));
    EXPECT_TRUE(files[1].startsWith(QLatin1String("bench-2-")));
    // Compares byte for byte, not just the readings: the rest of the archived file must match the
    // bench's own save too.
    EXPECT_EQ(bytes(QDir(archive).filePath(files[0])), bytes(firstOut));
    EXPECT_EQ(bytes(QDir(archive).filePath(files[1])), bytes(secondOut));
}

} // namespace
