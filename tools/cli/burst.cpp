// burst: the record panel's raw recording without the window. Opens the sensor's port, identifies
// the sensor as the program does, records S seconds of unaveraged samples through the same recorder
// the window uses, and writes the burst's text file and data file.
#include "burst.h"

#include "burstoutput.h"
#include "sessionloop.h"
#include "core/platform/filelock.h"
#include "core/platform/programdir.h"
#include "core/recording/rawsamplefile.h"
#include "core/recording/recordchannel.h"
#include "core/session/measurementsession.h"
#include "core/settings/settings.h"
#include "senslink/senslink.h"

#include <QDir>
#include <QString>

#include <chrono>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <optional>

namespace {

std::atomic<bool> g_stopRequested{false};

extern "C" void OnBurstStopSignal(int) {
    g_stopRequested = true;
}

int BurstUsage() {
    std::fprintf(stderr,
                 "usage: momentrix-cli burst --port N --seconds S --out DIR [--device PATH] [--raw FILE]\n"
                 "  S is 2 to 60. Writes DIR/Record1.txt and DIR/temp.tzu; --raw also keeps the\n"
                 "  samples as a raw sample file for 'raw calc'.\n");
    return 2;
}

struct SBurstArgs {
    int port = 0;
    int seconds = 0;
    QString out;
    QString device;
    QString raw;
};

std::optional<SBurstArgs> ParseArgs(const QStringList& args) {
    SBurstArgs parsed;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& name = args[i];
        if (i + 1 >= args.size())
            return std::nullopt;
        const QString value = args[++i];
        bool ok = true;
        if (name == QLatin1String("--port"))
            parsed.port = value.toInt(&ok);
        else if (name == QLatin1String("--seconds"))
            parsed.seconds = value.toInt(&ok);
        else if (name == QLatin1String("--out"))
            parsed.out = value;
        else if (name == QLatin1String("--device"))
            parsed.device = value;
        else if (name == QLatin1String("--raw"))
            parsed.raw = value;
        else
            return std::nullopt;
        if (!ok)
            return std::nullopt;
    }
    if (parsed.port <= 0 || parsed.port > 255 || parsed.seconds < 2 || parsed.seconds > 60 ||
        parsed.out.isEmpty())
        return std::nullopt;
    return parsed;
}

} // namespace

int RunBurstCommand(const QStringList& args) {
    const std::optional<SBurstArgs> parsed = ParseArgs(args);
    if (!parsed)
        return BurstUsage();
    const SBurstArgs& a = *parsed;
    // Measuring beside a window (or another measuring command) on this program folder would share
    // its port, its journal folder and its temporary files.
    const CExpected<CProgramFolderLock> folderLock = CProgramFolderLock::acquire(ProgramDir());
    if (!folderLock) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(folderLock.error()));
        return 1;
    }
    if (!QDir(a.out).exists()) {
        std::fprintf(stderr, "no such folder: %s\n", qUtf8Printable(a.out));
        return 1;
    }

    LoadProgramOptions();
    if (!a.device.isEmpty())
        SenslinkSetPortDevice(a.port, a.device.toLocal8Bit().constData());
    // The library's messages (the recording's end, a lost port) reach the session that opened the
    // port.
    SenslinkSetPostFunction(&CMeasurementSession::PostLibraryMessage);
    char device[256] = {};
    SenslinkGetPortDevice(a.port, device, sizeof device);

    // The port is opened and the sensor identified by the same session the window measures with.
    CMeasurementSession session;
    if (!session.connectSensors({a.port, 0, 0, 0})) {
        std::fprintf(stderr, "cannot open port %d (%s)\n", a.port, device);
        return 1;
    }
    ServeUntil([&] { return !session.connecting(); });
    const CMeasurementSession::SSlotConnect identity = session.lastConnect().perSlot[0];
    if (identity.state == CMeasurementSession::SlotState::NoAnswer) {
        std::fprintf(stderr, "no answer from the sensor on port %d (%s)\n", a.port, device);
        return 1;
    }
    if (identity.state != CMeasurementSession::SlotState::Identified || !session.slotSensor(0)) {
        std::fprintf(stderr, "unknown sensor parameters [ID=%d]\n", identity.sensorId);
        return 1;
    }
    const SSensorInfo sensor = *session.slotSensor(0);
    const std::int32_t id = identity.sensorId;
    const std::int32_t handle = session.slotHandle(0);

    std::optional<std::int32_t> recorded; // lParam of the completion message
    bool lost = false;
    QObject::connect(&session, &CMeasurementSession::libraryMessage, &session,
                     [&](std::uint32_t message, std::int32_t, std::int32_t lParam) {
                         if (message == SENSLINK_MSG_RECORD_DONE)
                             recorded = lParam;
                     });
    QObject::connect(&session, &CMeasurementSession::portsLost, &session, [&](bool) { lost = true; });

    struct sigaction action {};
    action.sa_handler = OnBurstStopSignal;
    sigemptyset(&action.sa_mask);
    struct sigaction oldInt {
    }, oldTerm{};
    sigaction(SIGINT, &action, &oldInt);
    sigaction(SIGTERM, &action, &oldTerm);

    CRecordAllChannels recorder;
    const std::int32_t count = a.seconds * kRawSamplesPerSecond;
    int result = 0;
    if (recorder.StartAll(session.handles(), count) != 1) {
        const QString& why = recorder.channel(0).allocationError();
        std::fprintf(stderr, "the recording did not start%s%s\n", why.isEmpty() ? "" : ": ",
                     qUtf8Printable(why));
        result = 1;
    } else {
        std::printf("ID: %d, recording %d samples (%d s)...\n", id, count, a.seconds);
        std::fflush(stdout);
        // The samples take S seconds to arrive; a stalled line gets a generous margin on top.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(a.seconds + 30);
        ServeUntil([&] {
            return recorded || lost || g_stopRequested || std::chrono::steady_clock::now() >= deadline;
        });
        if (lost || g_stopRequested || !recorded || *recorded < count) {
            std::fprintf(stderr, "%s\n",
                         lost              ? "the sensor's port was lost during the recording"
                         : g_stopRequested ? "the recording was interrupted"
                         : !recorded       ? "the recording did not complete in time"
                                           : "the recording was cut short");
            result = 1;
        } else {
            recorder.Finish(handle, *recorded);
        }
    }
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    // Closed before anything is written: after this the library no longer touches the buffers.
    session.closeLink();
    if (result != 0)
        return result;

    const CRecordChannel& channel = recorder.channel(0);
    if (!a.raw.isEmpty()) {
        const CStatus saved = SaveRawSampleFile(
            a.raw, channel.info()->StartTime, channel.info()->SampleInterval,
            std::span<const SRawSample>(channel.samples(), static_cast<std::size_t>(channel.count())));
        if (!saved) {
            std::fprintf(stderr, "cannot write %s: %s\n", qUtf8Printable(a.raw),
                         qUtf8Printable(saved.error()));
            result = 1;
        } else {
            std::printf("written: %s\n", qUtf8Printable(a.raw));
        }
    }
    const int written = CalculateAndWriteBurst(recorder, sensor, ProgramOptions().NegativePower, a.out);
    return result != 0 ? result : written;
}
