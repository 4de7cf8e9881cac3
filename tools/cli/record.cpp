// record: a measurement without the window. Opens the sensor's port through the sensor-link library,
// identifies the sensor as the program does (ID wait, sensor files, sensors.dat, the digits of the
// ID), configures the link with the program's options, converts every averaged reading into torque,
// speed and power, prints it, and writes the experiment as a data file the program opens. Ctrl+C,
// SIGTERM, a closed terminal (SIGHUP) or a closed output pipe (SIGPIPE) end the measurement early;
// the file is written all the same. The output's place is checked before the sensor is opened.
#include "record.h"

#include "runoptions.h"
#include "runstop.h"

#include "core/datafile/datafile.h"
#include "core/journal/journalwriter.h"
#include "core/lab/labconnection.h"
#include "core/lab/labpublisher.h"
#include "core/language/interfacewords.h"
#include "core/measurement/linksetup.h"
#include "core/measurement/reading.h"
#include "core/measurement/sensorwait.h"
#include "core/platform/filelock.h"
#include "core/platform/filename.h"
#include "core/platform/oledate.h"
#include "core/platform/programdir.h"
#include "core/platform/savefile.h"
#include "core/platform/tickcount.h"
#include "core/sensors/currentunits.h"
#include "core/sensors/sensorparams.h"
#include "core/settings/settings.h"
#include "senslink/senslink.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <optional>
#include <thread>

namespace {

std::atomic<bool> g_portLost{false};

void OnLibraryMessage(void*, std::uint32_t message, std::int32_t, std::int32_t) {
    if (message == SENSLINK_MSG_PORT_LOST)
        g_portLost = true;
}

int RecordUsage() {
    std::fprintf(stderr, "usage: momentrix-cli record --port N --seconds S --out FILE.tzu\n"
                         "                            [--device PATH] [--average S] [--filter 1|2|3]\n"
                         "                            [--reconnect] [--mqtt URL] [--bench NAME]\n"
                         "  --seconds 0 records until Ctrl+C, else 0.1 to 31536000. --average 0.01 to\n"
                         "  3600. Averaging, filter and reconnecting default to the program's options\n"
                         "  (Settings.INI). --reconnect: after a lost link, open the port again every\n"
                         "  2 s and go on when the same sensor answers. --mqtt: publish the readings\n"
                         "  to the lab's broker (mqtt://host:1883, mqtts://host:8883) as bench NAME;\n"
                         "  both default to section [Network] of Settings.INI (docs/lab.md).\n");
    return 2;
}

struct RecordArgs {
    int port = 0;
    double seconds = -1;
    QString out;
    QString device;
    std::optional<double> average;
    std::optional<int> filter;
    bool reconnect = false;
    std::optional<QString> mqtt;
    std::optional<QString> bench;
};

std::optional<RecordArgs> ParseArgs(const QStringList& args) {
    RecordArgs parsed;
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
            parsed.port = value.toInt(&ok);
        else if (name == QLatin1String("--seconds")) {
            const std::optional<double> seconds = ParseRunSeconds(value);
            ok = seconds.has_value();
            parsed.seconds = seconds.value_or(-1);
        } else if (name == QLatin1String("--out"))
            parsed.out = value;
        else if (name == QLatin1String("--device"))
            parsed.device = value;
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
    if (parsed.port <= 0 || parsed.seconds < 0 || parsed.out.isEmpty())
        return std::nullopt;
    if (parsed.average && !(*parsed.average > 0 && std::isfinite(*parsed.average)))
        return std::nullopt;
    if (parsed.filter && (*parsed.filter < 1 || *parsed.filter > 3))
        return std::nullopt;
    if (!std::isfinite(parsed.seconds))
        return std::nullopt;
    return parsed;
}

JournalHeader JournalHeaderOf(const ExperimentData& data, const SLinkOptions& link) {
    JournalHeader header;
    header.start = data.header;
    header.sensor = data.sensor;
    header.options.PeriodMomentSec = static_cast<float>(link.AveragingSeconds);
    header.options.TypeFilter = link.FilterCode;
    header.options.NegativePower = ProgramOptions().NegativePower;
    for (std::size_t i = 0; i < header.titles.size(); ++i)
        header.titles[i] = data.series[i].title;
    return header;
}

ExperimentData NewExperiment(double startTime) {
    ExperimentData data;
    data.header.StartTime = startTime;
    data.header.Version = kDataFileVersion;
    data.header.SampleInterval = 0;
    for (int i = 0; i < ChartSeries::kCount; ++i)
        data.series[static_cast<std::size_t>(i)].title =
            i < ChartSeries::kPower ? GetSlotTitle(i) : DesignSeriesTitle(i);
    return data;
}

// The lab's broker of the settings, the options winning; no publisher when no URL is set.
Expected<std::unique_ptr<CLabPublisher>> LabPublisherFor(const RecordArgs& a) {
    SLabSettings settings = ReadLabSettings();
    if (a.mqtt)
        settings.url = *a.mqtt;
    if (a.bench)
        settings.bench = *a.bench;
    if (settings.url.isEmpty())
        return std::unique_ptr<CLabPublisher>();
    Expected<SLabConnection> connection = LabConnectionOf(settings, QStringLiteral("momentrix-cli"));
    if (!connection)
        return Error{connection.error()};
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

SLabExperiment LabExperimentOf(const ExperimentData& data, const SLinkOptions& link) {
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

constexpr auto kReconnectEvery = std::chrono::seconds(2);
// How long the end of a run waits for the broker to take the readings still queued.
constexpr auto kLabDrain = std::chrono::seconds(10);

// Waits up to `span`, ending early on a stop.
void WaitUnlessStopped(const RunStopper& stopper, std::chrono::steady_clock::duration span) {
    const auto until = std::chrono::steady_clock::now() + span;
    while (!stopper.stopped() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

enum class Reconnect { Same, Other, Stopped };

// After a lost link: opens the port again every 2 s until a sensor answers. The same sensor gets the
// link set up as at the start, with the same start tick, so the readings go on in the same time base.
Reconnect ReconnectPort(int port, std::int32_t expectedId, std::int32_t& handle, RunStopper& stopper,
                        const SLinkOptions& link, const SSensorInfo& sensor, std::uint32_t startTick,
                        std::int32_t& otherId) {
    for (;;) {
        WaitUnlessStopped(stopper, kReconnectEvery);
        if (stopper.stopped())
            return Reconnect::Stopped;
        g_portLost = false;
        handle = _OpenPort(port, nullptr);
        if (handle < 0)
            continue;
        stopper.watchPort(handle);
        std::int32_t id = 0;
        const std::uint32_t waitStart = GetTickCount();
        while (!stopper.stopped() && !g_portLost && (id = _GetSensorID(handle)) <= 0 &&
               static_cast<std::uint32_t>(GetTickCount() - waitStart) <= kSensorIdTimeoutMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (stopper.stopped())
            return Reconnect::Stopped;
        if (id == expectedId) {
            ConfigureLink(handle, link, sensor, startTick);
            return Reconnect::Same;
        }
        _ClosePort(handle);
        handle = -1;
        if (id > 0) {
            otherId = id;
            return Reconnect::Other;
        }
    }
}

} // namespace

int RunRecordCommand(const QStringList& args) {
    const std::optional<RecordArgs> parsed = ParseArgs(args);
    if (!parsed)
        return RecordUsage();
    const RecordArgs& a = *parsed;
    // Measuring beside a window (or another measuring command) on this program folder would share
    // its port, its journal folder and its temporary files.
    const Expected<ProgramFolderLock> folderLock = ProgramFolderLock::acquire(ProgramDir());
    if (!folderLock) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(folderLock.error()));
        return 1;
    }

    // A missing folder, a directory or a read-only place is found now, not after the whole run.
    Expected<AtomicSave> save = AtomicSave::begin(a.out);
    if (!save) {
        std::fprintf(stderr, "cannot write %s: %s\n", qUtf8Printable(a.out), qUtf8Printable(save.error()));
        return 1;
    }

    // A wrong broker setting (a bad URL, a bench name that would steer topics, a password file
    // others may read) is found before the sensor is opened.
    Expected<std::unique_ptr<CLabPublisher>> lab = LabPublisherFor(a);
    if (!lab) {
        std::fprintf(stderr, "lab: %s\n", qUtf8Printable(lab.error()));
        return 1;
    }
    CLabPublisher* const publisher = lab->get();

    LoadProgramOptions();
    // The slot setup names the torque series, as in the window.
    LoadSlotSetup();
    const SProgramOptions& options = ProgramOptions();
    SLinkOptions link = LinkOptionsFrom(options);
    const bool reconnect = a.reconnect || ReadReconnect();
    if (a.average)
        link.AveragingSeconds = *a.average;
    if (a.filter)
        link.FilterCode = *a.filter;

    if (!a.device.isEmpty())
        SenslinkSetPortDevice(a.port, NativeFileName(a.device).constData());
    SenslinkSetPostFunction(OnLibraryMessage);
    char device[256] = {};
    SenslinkGetPortDevice(a.port, device, sizeof device);

    std::int32_t handle = _OpenPort(a.port, nullptr);
    if (handle < 0) {
        std::fprintf(stderr, "cannot open port %d (%s)\n", a.port, device);
        return 1;
    }
    // From here on a stop (signal or time) closes the port, which ends a waiting _ReadItem.
    std::optional<RunStopper> stopper;
    stopper.emplace(handle);
    // A console has no events to serve; a short sleep keeps the wait from spinning a core. A stop
    // ends the wait at once: the watcher closed the port.
    std::int32_t id = 0;
    const std::uint32_t waitStart = GetTickCount();
    while (!stopper->stopped() && (id = _GetSensorID(handle)) <= 0 &&
           static_cast<std::uint32_t>(GetTickCount() - waitStart) <= kSensorIdTimeoutMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (stopper->stopped()) {
        std::fprintf(stderr, "stopped before the sensor answered\n");
        _ClosePort(handle);
        return 1;
    }
    if (id <= 0) {
        std::fprintf(stderr, "no answer from the sensor on port %d (%s)\n", a.port, device);
        _ClosePort(handle);
        return 1;
    }
    SSensorInfo sensor;
    LookupStore store = LookupStore::Unknown;
    if (!CSensorParams().Lookup(id, sensor, &store)) {
        std::fprintf(stderr, "unknown sensor parameters [ID=%d]\n", id);
        _ClosePort(handle);
        return 1;
    }
    OutputLine out;
    out.print("ID: %d (%s), %s, %s\n", id, qUtf8Printable(LookupStoreName(store)),
              qUtf8Printable(ShownSensorText(CurrentUnits().QuantityName)),
              qUtf8Printable(ShownSensorText(CurrentUnits().UnitText)));
    out.print("%10s %12s %10s %12s %8s\n", "time_s", "torque", "speed_rpm", "power_W", "temp_C");

    ExperimentData data = NewExperiment(OleNow());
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
    const std::uint32_t startTick = GetTickCount();
    ConfigureLink(handle, link, sensor, startTick);
    if (publisher) {
        publisher->publishSensor(0, sensor);
        publisher->experimentStarted(LabExperimentOf(data, link));
    }

    bool first = true;
    int result = 0;
    std::size_t readings = 0;
    std::uint64_t missingSamples = 0;
    int reconnects = 0;
    {
        stopper->limitTo(a.seconds);
        while (!stopper->stopped()) {
            SReadItem item{};
            std::uint32_t missing = 0;
            const std::int32_t r = SenslinkReadItemWithLoss(handle, &item, &missing);
            if (stopper->stopped())
                break; // a reading that arrives during the stop is dropped, as in the program
            const bool lost = r == -1 || g_portLost;
            if (r == 0 && !lost && first)
                continue; // the first reading may take its time
            if (lost || r == 0) {
                std::fprintf(stderr, lost ? "the sensor's port was closed or lost\n"
                                          : "no reading from the sensor: link lost\n");
                if (!reconnect) {
                    result = 1;
                    break;
                }
                // The experiment is kept: the readings so far stay, the next ones follow them.
                std::fprintf(stderr, "reconnecting to port %d every 2 s\n", a.port);
                _ClosePort(handle);
                std::int32_t otherId = 0;
                const Reconnect again =
                    ReconnectPort(a.port, id, handle, *stopper, link, sensor, startTick, otherId);
                if (again == Reconnect::Stopped)
                    break;
                if (again == Reconnect::Other) {
                    std::fprintf(stderr, "another sensor (ID %d) on port %d: the measurement stops\n",
                                 otherId, a.port);
                    result = 1;
                    break;
                }
                std::fprintf(stderr, "reconnected to sensor %d on port %d\n", id, a.port);
                ++reconnects;
                first = true;
                continue;
            }
            first = false;
            missingSamples += missing;
            const SReading reading = ConvertReading(item, sensor, options.NegativePower);
            AppendReading(data, 0, reading);
            if (journal)
                (*journal)->append({reading.Time, reading.Torque, reading.Power, reading.Speed, 0});
            if (publisher)
                publisher->append({0, reading.Time, reading.RawTorque, reading.Speed, reading.Temperature,
                                   reading.Torque, reading.Power});
            ++readings;
            if (reading.hasTemperature())
                out.print("%10.3f %12.4f %10.1f %12.3f %8.1f\n", reading.Time, reading.Torque, reading.Speed,
                          reading.Power, reading.Temperature);
            else
                out.print("%10.3f %12.4f %10.1f %12.3f %8s\n", reading.Time, reading.Torque, reading.Speed,
                          reading.Power, "-");
        }
    }
    _ClosePort(handle);
    stopper.reset();
    if (publisher)
        publisher->experimentStopped();

    SSensorInfo defaults;
    CSensorParams::SetDefaults(defaults);
    const Status saved = SaveDataFile(*save, data, defaults);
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
    if (missingSamples > 0)
        std::fprintf(stderr,
                     "%llu samples were lost on the line; each reading is the mean of those that arrived\n",
                     static_cast<unsigned long long>(missingSamples));
    if (reconnects > 0)
        std::fprintf(stderr,
                     "the link was lost and regained %d time(s); the readings go on across each gap\n",
                     reconnects);
    if (readings == 0) {
        std::fprintf(stderr, "no reading from the sensor on port %d (%s)\n", a.port, device);
        return 1;
    }
    return result;
}
