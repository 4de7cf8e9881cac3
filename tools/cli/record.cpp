// record: a measurement without the window, run by the same measurement session the window uses.
// The session opens the sensor's port through the sensor-link library, identifies the sensor as the
// program does (ID wait, sensor files, sensors.dat, the digits of the ID), configures the link with
// the program's options and converts every averaged reading into torque, speed and power; this
// command prints each reading and writes the experiment as a data file the program opens. Ctrl+C,
// SIGTERM, a closed terminal (SIGHUP) or a closed output pipe (SIGPIPE) end the measurement early;
// the file is written all the same. The output's place is checked before the sensor is opened.
#include "record.h"

#include "portargs.h"
#include "recordslots.h"
#include "runoptions.h"
#include "runstop.h"
#include "sessionloop.h"

#include "core/datafile/datafile.h"
#include "core/journal/journalwriter.h"
#include "core/lab/labconnection.h"
#include "core/lab/labpublisher.h"
#include "core/language/interfacewords.h"
#include "core/measurement/linksetup.h"
#include "core/measurement/reading.h"
#include "core/platform/filelock.h"
#include "core/platform/filename.h"
#include "core/platform/oledate.h"
#include "core/platform/programdir.h"
#include "core/platform/savefile.h"
#include "core/session/measurementsession.h"
#include "core/sensors/currentunits.h"
#include "core/sensors/sensorparams.h"
#include "core/settings/settings.h"
#include "senslink/senslink.h"

#include <QString>

#include <cmath>
#include <cstdio>
#include <optional>

namespace {

int RecordUsage() {
    std::fprintf(stderr, "usage: momentrix-cli record --port N --seconds S --out FILE.tzu\n"
                         "                            [--device PATH] [--average S] [--filter 1|2|3]\n"
                         "                            [--reconnect] [--mqtt URL] [--bench NAME]\n"
                         "       momentrix-cli record --port N [--device PATH] --port M [--device PATH] ...\n"
                         "                            (up to four ports, one slot each)\n"
                         "  --seconds 0 records until Ctrl+C, else 0.1 to 31536000. --average 0.01 to\n"
                         "  3600. Averaging, filter and reconnecting default to the program's options\n"
                         "  (Settings.INI). --reconnect: after a lost link, open the port again every\n"
                         "  2 s and go on when the same sensor answers. --mqtt: publish the readings\n"
                         "  to the lab's broker (mqtt://host:1883, mqtts://host:8883) as bench NAME;\n"
                         "  both default to section [Network] of Settings.INI (docs/lab.md).\n");
    return 2;
}

std::optional<SRecordArgs> ParseArgs(const QStringList& args) {
    SRecordArgs parsed;
    PortArgs ports;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& name = args[i];
        if (name == QLatin1String("--reconnect")) {
            parsed.reconnect = true;
            continue;
        }
        if (i + 1 >= args.size())
            return std::nullopt;
        const QString value = args[++i];
        bool ok = true;
        if (name == QLatin1String("--port"))
            ok = ports.addPort(value);
        else if (name == QLatin1String("--seconds")) {
            const std::optional<double> seconds = ParseRunSeconds(value);
            ok = seconds.has_value();
            parsed.seconds = seconds.value_or(-1);
        } else if (name == QLatin1String("--out"))
            parsed.out = value;
        else if (name == QLatin1String("--device"))
            ok = ports.addDevice(value);
        else if (name == QLatin1String("--average")) {
            parsed.average = ParseAverageSeconds(value);
            ok = parsed.average.has_value();
        } else if (name == QLatin1String("--filter"))
            parsed.filter = value.toInt(&ok);
        else if (name == QLatin1String("--mqtt"))
            parsed.mqtt = value;
        else if (name == QLatin1String("--bench"))
            parsed.bench = value;
        else
            return std::nullopt;
        if (!ok)
            return std::nullopt;
    }
    parsed.ports = ports.ports();
    if (parsed.ports.empty() || parsed.seconds < 0 || parsed.out.isEmpty())
        return std::nullopt;
    if (parsed.average && !(*parsed.average > 0 && std::isfinite(*parsed.average)))
        return std::nullopt;
    if (parsed.filter && (*parsed.filter < 1 || *parsed.filter > 3))
        return std::nullopt;
    if (!std::isfinite(parsed.seconds))
        return std::nullopt;
    return parsed;
}

} // namespace

SJournalHeader JournalHeaderOf(const SExperimentData& data, const SLinkOptions& link) {
    SJournalHeader header;
    header.start = data.header;
    header.sensor = data.sensor;
    header.options.PeriodMomentSec = static_cast<float>(link.AveragingSeconds);
    header.options.TypeFilter = link.FilterCode;
    header.options.NegativePower = ProgramOptions().NegativePower;
    for (std::size_t i = 0; i < header.titles.size(); ++i)
        header.titles[i] = data.series[i].title;
    return header;
}

SExperimentData NewExperiment(double startTime) {
    SExperimentData data;
    data.header.StartTime = startTime;
    data.header.Version = kDataFileVersion;
    data.header.SampleInterval = 0;
    for (int i = 0; i < ChartSeries::kCount; ++i)
        data.series[static_cast<std::size_t>(i)].title =
            i < ChartSeries::kPower ? GetSlotTitle(i) : DesignSeriesTitle(i);
    return data;
}

namespace {

// The lab's broker of the settings, the options winning; no publisher when no URL is set.
CExpected<std::unique_ptr<CLabPublisher>> LabPublisherFor(const SRecordArgs& a) {
    SLabSettings settings = ReadLabSettings();
    if (a.mqtt)
        settings.url = *a.mqtt;
    if (a.bench)
        settings.bench = *a.bench;
    if (settings.url.isEmpty())
        return std::unique_ptr<CLabPublisher>();
    CExpected<SLabConnection> connection = LabConnectionOf(settings, QStringLiteral("momentrix-cli"));
    if (!connection)
        return SError{connection.error()};
    const QString url = settings.url;
    // Said once per change, on the publisher's thread; the measurement never waits for it.
    auto said = std::make_shared<std::pair<int, QString>>(-1, QString());
    return std::make_unique<CLabPublisher>(*connection, [url, said](const SLabState& state) {
        const int now = state.connected ? 1 : 0;
        if (said->first == now && said->second == state.error)
            return;
        *said = {now, state.error};
        if (state.connected)
            std::fprintf(stderr, "lab: connected to %s\n", qUtf8Printable(url));
        else if (!state.error.isEmpty())
            std::fprintf(stderr, "lab: not connected to %s: %s (%zu readings wait)\n", qUtf8Printable(url),
                         qUtf8Printable(state.error), state.waiting);
    });
}

SLabExperiment LabExperimentOf(const SExperimentData& data, const SLinkOptions& link) {
    SLabExperiment x;
    x.header = data.header;
    x.sensor = data.sensor;
    for (std::size_t i = 0; i < x.titles.size(); ++i)
        x.titles[i] = data.series[i].title;
    x.averaging = static_cast<float>(link.AveragingSeconds);
    x.filter = link.FilterCode;
    x.negativePower = ProgramOptions().NegativePower;
    return x;
}

// How long the end of a run waits for the broker to take the readings still queued.
constexpr auto kLabDrain = std::chrono::seconds(10);

} // namespace

int RunRecordCommand(const QStringList& args) {
    const std::optional<SRecordArgs> parsed = ParseArgs(args);
    if (!parsed)
        return RecordUsage();
    const SRecordArgs& a = *parsed;
    // Measuring beside a window (or another measuring command) on this program folder would share
    // its port, its journal folder and its temporary files.
    const CExpected<CProgramFolderLock> folderLock = CProgramFolderLock::acquire(ProgramDir());
    if (!folderLock) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(folderLock.error()));
        return 1;
    }

    // A missing folder, a directory or a read-only place is found now, not after the whole run.
    CExpected<CAtomicSave> save = CAtomicSave::begin(a.out);
    if (!save) {
        std::fprintf(stderr, "cannot write %s: %s\n", qUtf8Printable(a.out), qUtf8Printable(save.error()));
        return 1;
    }

    // A wrong broker setting (a bad URL, a bench name that would steer topics, a password file
    // others may read) is found before the sensor is opened.
    CExpected<std::unique_ptr<CLabPublisher>> lab = LabPublisherFor(a);
    if (!lab) {
        std::fprintf(stderr, "lab: %s\n", qUtf8Printable(lab.error()));
        return 1;
    }
    CLabPublisher* const publisher = lab->get();

    LoadProgramOptions();
    // The slot setup names the torque series, as in the window.
    LoadSlotSetup();
    SLinkOptions link = LinkOptionsFrom(ProgramOptions());
    const bool reconnect = a.reconnect || ReadReconnect();
    if (a.average)
        link.AveragingSeconds = *a.average;
    if (a.filter)
        link.FilterCode = *a.filter;

    for (const PortArg& port : a.ports)
        if (!port.device.isEmpty())
            SenslinkSetPortDevice(port.port, NativeFileName(port.device).constData());
    if (a.ports.size() > 1) {
        // The lab's messages describe one sensor's experiment; a run over several is not sent.
        if (publisher)
            std::fprintf(stderr, "lab: a record over several ports is not published\n");
        return RunRecordSlots(a, std::move(*save), link, reconnect);
    }
    const int port = a.ports.front().port;
    // The library's messages (a lost port) reach the session that opened the port.
    SenslinkSetPostFunction(&CMeasurementSession::PostLibraryMessage);
    char device[256] = {};
    SenslinkGetPortDevice(port, device, sizeof device);

    // The measurement runs as in the window: the same session opens the port, waits for the ID,
    // configures the link, reads, reconnects and stops.
    CMeasurementSession session;
    session.setAlwaysReconnect(reconnect);
    if (!session.connectSensors({port, 0, 0, 0})) {
        std::fprintf(stderr, "cannot open port %d (%s)\n", port, device);
        return 1;
    }
    // From here on a stop (signal or time) is passed to the session, which closes the port: that
    // ends a waiting library call at once.
    std::optional<CRunStopper> stopper;
    stopper.emplace(-1);
    ServeConnect(session, *stopper);
    const CMeasurementSession::SSlotConnect identity = session.lastConnect().perSlot[0];
    if (session.lastConnect().end == CMeasurementSession::ConnectEnd::Cancelled) {
        std::fprintf(stderr, "stopped before the sensor answered\n");
        return 1;
    }
    if (identity.state == CMeasurementSession::SlotState::NoAnswer) {
        std::fprintf(stderr, "no answer from the sensor on port %d (%s)\n", port, device);
        return 1;
    }
    if (identity.state != CMeasurementSession::SlotState::Identified || !session.slotSensor(0)) {
        std::fprintf(stderr, "unknown sensor parameters [ID=%d]\n", identity.sensorId);
        return 1;
    }
    const SSensorInfo sensor = *session.slotSensor(0);
    const std::int32_t id = identity.sensorId;
    COutputLine out;
    out.print("ID: %d (%s), %s, %s\n", id, qUtf8Printable(LookupStoreName(identity.store)),
              qUtf8Printable(ShownSensorText(CurrentUnits().QuantityName)),
              qUtf8Printable(ShownSensorText(CurrentUnits().UnitText)));
    out.print("%10s %12s %10s %12s %8s\n", "time_s", "torque", "speed_rpm", "power_W", "temp_C");

    SExperimentData data = NewExperiment(OleNow());
    data.sensor = sensor;
    // Every reading also goes to a journal next to the output, so a kill or a power cut loses at
    // most the last second: "journal recover" turns it into the data file.
    const QString journalPath = a.out + QStringLiteral(".tzj");
    auto journal =
        CJournalWriter::Create(journalPath, JournalHeaderOf(data, link), [](const QString& reason) {
            std::fprintf(stderr, "the journal stopped: %s\n", qUtf8Printable(reason));
        });
    if (!journal)
        std::fprintf(stderr, "no journal: %s\n", qUtf8Printable(journal.error()));
    if (publisher) {
        publisher->publishSensor(0, sensor);
        publisher->experimentStarted(LabExperimentOf(data, link));
    }

    int result = 0;
    std::size_t readings = 0;
    int reconnects = 0;
    bool otherSensor = false;
    QObject::connect(&session, &CMeasurementSession::readingArrived, &session, [&](const SLiveReading& live) {
        SReading reading;
        reading.Time = live.time;
        reading.RawTorque = live.rawTorque;
        reading.Speed = live.speed;
        reading.Temperature = live.temperature;
        reading.Torque = live.torque;
        reading.Power = live.power;
        AppendReading(data, 0, reading);
        if (journal)
            (*journal)->append({reading.Time, reading.Torque, reading.Power, reading.Speed, 0});
        if (publisher)
            publisher->append(live);
        ++readings;
        if (reading.hasTemperature())
            out.print("%10.3f %12.4f %10.1f %12.3f %8.1f\n", reading.Time, reading.Torque, reading.Speed,
                      reading.Power, reading.Temperature);
        else
            out.print("%10.3f %12.4f %10.1f %12.3f %8s\n", reading.Time, reading.Torque, reading.Speed,
                      reading.Power, "-");
    });
    QObject::connect(&session, &CMeasurementSession::linkFailed, &session,
                     [&](int, CMeasurementSession::LinkLoss cause, bool reconnecting) {
                         if (otherSensor)
                             return; // said already
                         std::fprintf(stderr, cause == CMeasurementSession::LinkLoss::PortLost
                                                  ? "the sensor's port was closed or lost\n"
                                                  : "no reading from the sensor: link lost\n");
                         if (!reconnecting) {
                             result = 1;
                             return;
                         }
                         // The experiment is kept: the readings so far stay, the next ones follow them.
                         std::fprintf(stderr, "reconnecting to port %d every 2 s\n", port);
                     });
    QObject::connect(&session, &CMeasurementSession::slotResumed, &session, [&](int) {
        std::fprintf(stderr, "reconnected to sensor %d on port %d\n", id, port);
        ++reconnects;
    });
    QObject::connect(
        &session, &CMeasurementSession::otherSensorAnswered, &session, [&](int, std::int32_t otherId) {
            std::fprintf(stderr, "another sensor (ID %d) on port %d: the measurement stops\n", otherId, port);
            otherSensor = true;
            result = 1;
        });
    QObject::connect(&session, &CMeasurementSession::portsLost, &session, [&](bool wasMeasuring) {
        if (!wasMeasuring)
            return;
        std::fprintf(stderr, "the sensor's port was closed or lost\n");
        result = 1;
    });

    ServeMeasurement(session, *stopper, link, a.seconds);
    stopper.reset();
    if (publisher)
        publisher->experimentStopped();

    SSensorInfo defaults;
    CSensorParams::SetDefaults(defaults);
    const CStatus saved = SaveDataFile(*save, data, defaults);
    // Marked finished only once the output holds the readings; otherwise it stays recoverable.
    if (journal && saved)
        (*journal)->close();
    else if (journal)
        (*journal)->stop();
    if (!saved) {
        std::fprintf(stderr, "cannot write %s: %s\n", qUtf8Printable(a.out), qUtf8Printable(saved.error()));
        if (journal)
            std::fprintf(stderr, "the readings are kept in %s\n", qUtf8Printable(journalPath));
        return 1;
    }
    out.print("%zu readings written to %s\n", readings, qUtf8Printable(a.out));
    if (publisher) {
        publisher->experimentSaved(a.out);
        // Waited for only while the broker is there: a bench that could not reach it says so and ends.
        if (!publisher->state().connected || !publisher->drain(kLabDrain))
            std::fprintf(stderr,
                         "lab: not everything reached the broker (%zu readings wait); %s holds them all\n",
                         publisher->state().waiting, qUtf8Printable(a.out));
    }
    if (const std::uint64_t missingSamples = session.missingSamples(); missingSamples > 0)
        std::fprintf(stderr,
                     "%llu samples were lost on the line; each reading is the mean of those that arrived\n",
                     static_cast<unsigned long long>(missingSamples));
    if (reconnects > 0)
        std::fprintf(stderr,
                     "the link was lost and regained %d time(s); the readings go on across each gap\n",
                     reconnects);
    if (readings == 0) {
        std::fprintf(stderr, "no reading from the sensor on port %d (%s)\n", port, device);
        return 1;
    }
    return result;
}
