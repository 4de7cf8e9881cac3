// burst: the record panel's raw recording without the window. Opens the sensor's port, identifies
// the sensor as the program does, records S seconds of unaveraged samples through the same recorder
// the window uses, and writes the burst's text file and data file.
#include "burst.h"

#include "burstoutput.h"
#include "portargs.h"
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
#include <string>
#include <vector>

namespace {

// Set by the signal handler and read by the condition that ends the recording; atomic because the
// handler can interrupt the main flow at any point.
std::atomic<bool> g_stopRequested{false};

// Setting a flag is among the few things a signal handler may do. Reporting and closing the port
// are left to the normal flow.
extern "C" void OnBurstStopSignal(int) {
    g_stopRequested = true;
}

// Returns the exit status for usage errors, so the caller can pass it straight on.
int BurstUsage() {
    std::fprintf(stderr,
                 "usage: momentrix-cli burst --port N --seconds S --out DIR [--device PATH] [--raw FILE]\n"
                 "       momentrix-cli burst --port N [--device PATH] --port M [--device PATH] ...\n"
                 "                           --seconds S --out DIR (up to four ports, one slot each)\n"
                 "  S is 2 to 60. Writes DIR/Record1.txt and DIR/temp.tzu; --raw also keeps the\n"
                 "  samples as a raw sample file for 'raw calc' (slot 1's). With several ports\n"
                 "  every slot whose sensor answers is recorded: DIR/RecordN.txt per slot.\n");
    return 2;
}

// The defaults of seconds and out are outside what ParseArgs accepts, so an option that was not
// given is caught by the same checks as a bad value. An empty raw means that no raw file is
// wanted.
struct SBurstArgs {
    std::vector<PortArg> ports; // slot 1 first
    int seconds = 0;
    QString out;
    QString raw;
};

std::optional<SBurstArgs> ParseArgs(const QStringList& args) {
    SBurstArgs parsed;
    PortArgs ports;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& name = args[i];
        // Each option takes a value, so a name at the end of the list is an error. The value is
        // taken as it stands, even if it looks like an option.
        if (i + 1 >= args.size())
            return std::nullopt;
        const QString value = args[++i];
        bool ok = true;
        if (name == QLatin1String("--port"))
            ok = ports.addPort(value, 255);
        else if (name == QLatin1String("--seconds"))
            parsed.seconds = value.toInt(&ok);
        else if (name == QLatin1String("--out"))
            parsed.out = value;
        else if (name == QLatin1String("--device"))
            ok = ports.addDevice(value);
        else if (name == QLatin1String("--raw"))
            parsed.raw = value;
        else
            return std::nullopt;
        if (!ok)
            return std::nullopt;
    }
    parsed.ports = ports.ports();
    if (parsed.ports.empty() || parsed.seconds < 2 || parsed.seconds > 60 || parsed.out.isEmpty())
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
    // Checked before the port is opened, so that a mistyped folder does not cost a whole
    // recording.
    if (!QDir(a.out).exists()) {
        std::fprintf(stderr, "no such folder: %s\n", qUtf8Printable(a.out));
        return 1;
    }

    LoadProgramOptions();
    // Slots without a port keep 0. a.ports may hold at most kSlotCount entries, as s indexes these
    // arrays directly.
    std::array<int, CMeasurementSession::kSlotCount> portOf{};
    std::array<std::string, CMeasurementSession::kSlotCount> deviceOf;
    for (std::size_t s = 0; s < a.ports.size(); ++s) {
        portOf[s] = a.ports[s].port;
        if (!a.ports[s].device.isEmpty())
            SenslinkSetPortDevice(portOf[s], a.ports[s].device.toLocal8Bit().constData());
        // Read back after any --device was applied, so that the messages below name the path the
        // library holds for the port.
        char device[256] = {};
        SenslinkGetPortDevice(portOf[s], device, sizeof device);
        deviceOf[s] = device;
    }
    // Also decides what a failure means: a single port ends the command, while with several the
    // slots that answer go on.
    const bool several = a.ports.size() > 1;
    // The library's messages (the recording's end, a lost port) reach the session that opened the
    // port.
    SenslinkSetPostFunction(&CMeasurementSession::PostLibraryMessage);

    // The ports are opened and the sensors identified by the same session the window measures with.
    CMeasurementSession session;
    if (!session.connectSensors(portOf)) {
        if (!several)
            std::fprintf(stderr, "cannot open port %d (%s)\n", portOf[0], deviceOf[0].c_str());
        else
            for (std::size_t s = 0; s < a.ports.size(); ++s) {
                // connectSensors gives one result for all ports, so each is tried alone to name
                // those that fail; one that opens is closed again at once.
                const std::int32_t tried = _OpenPort(portOf[s], nullptr);
                if (tried < 0)
                    std::fprintf(stderr, "cannot open port %d (%s)\n", portOf[s], deviceOf[s].c_str());
                else
                    _ClosePort(tried);
            }
        return 1;
    }
    // Identification goes on after connectSensors returns, so lastConnect is read only once this
    // wait is over.
    ServeUntil([&] { return !session.connecting(); });
    // Each slot as one port is told; with several ports a slot that does not answer is left out.
    int result = 0;
    std::array<std::optional<SSensorInfo>, CMeasurementSession::kSlotCount> sensors;
    // -1 marks a slot that takes no part; the loops below skip negative handles.
    std::array<std::int32_t, CMeasurementSession::kSlotCount> handles{-1, -1, -1, -1};
    std::int32_t id = 0;
    for (std::size_t s = 0; s < a.ports.size(); ++s) {
        const CMeasurementSession::SSlotConnect identity = session.lastConnect().perSlot[s];
        const std::string slotText = several ? "slot " + std::to_string(s + 1) + ": " : std::string();
        if (identity.state == CMeasurementSession::SlotState::NoAnswer) {
            std::fprintf(stderr, "%sno answer from the sensor on port %d (%s)\n", slotText.c_str(), portOf[s],
                         deviceOf[s].c_str());
            result = 1;
            continue;
        }
        // An answer alone is not enough: the conversion of the samples needs the sensor's record.
        if (identity.state != CMeasurementSession::SlotState::Identified ||
            !session.slotSensor(static_cast<int>(s))) {
            std::fprintf(stderr, "%sunknown sensor parameters [ID=%d]\n", slotText.c_str(),
                         identity.sensorId);
            result = 1;
            continue;
        }
        // Copied, because the record is still needed after closeLink.
        sensors[s] = *session.slotSensor(static_cast<int>(s));
        handles[s] = session.slotHandle(static_cast<int>(s));
        if (s == 0 || id == 0)
            id = identity.sensorId;
        if (several)
            std::printf("slot %zu: port %d, ID: %d\n", s + 1, portOf[s], identity.sensorId);
    }
    if (session.lastConnect().end != CMeasurementSession::ConnectEnd::Connected)
        return 1;

    // The completion message of every slot's channel: wParam its handle, lParam the samples recorded.
    std::array<std::optional<std::int32_t>, CMeasurementSession::kSlotCount> recorded;
    bool lost = false;
    QObject::connect(&session, &CMeasurementSession::libraryMessage, &session,
                     [&](std::uint32_t message, std::int32_t wParam, std::int32_t lParam) {
                         if (message != SENSLINK_MSG_RECORD_DONE)
                             return;
                         // The message names a handle, not a slot, so the slot is looked up. The
                         // test for >= 0 keeps the -1 of unused slots from matching.
                         for (std::size_t s = 0; s < handles.size(); ++s)
                             if (handles[s] >= 0 && handles[s] == wParam)
                                 recorded[s] = lParam;
                     });
    // True once each recording slot has reported, whatever its count; whether the counts are full
    // is for anyShort to say.
    const auto allRecorded = [&] {
        for (std::size_t s = 0; s < handles.size(); ++s)
            if (handles[s] >= 0 && !recorded[s])
                return false;
        return true;
    };
    // A slot that has not reported at all counts as short too.
    const auto anyShort = [&](std::int32_t count) {
        for (std::size_t s = 0; s < handles.size(); ++s)
            if (handles[s] >= 0 && (!recorded[s] || *recorded[s] < count))
                return true;
        return false;
    };
    QObject::connect(&session, &CMeasurementSession::portsLost, &session, [&](bool) { lost = true; });

    // Installed only around the recording, so that Ctrl+C during it leads through closeLink and a
    // message instead of ending the process at once.
    struct sigaction action {};
    action.sa_handler = OnBurstStopSignal;
    sigemptyset(&action.sa_mask);
    struct sigaction oldInt {
    }, oldTerm{};
    sigaction(SIGINT, &action, &oldInt);
    sigaction(SIGTERM, &action, &oldTerm);

    // Declared after session and therefore destroyed before it. No return may stand between
    // StartAll and closeLink, or the library would be left with buffers that are gone.
    CRecordAllChannels recorder;
    const std::int32_t count = a.seconds * kRawSamplesPerSecond;
    int started = 0;
    for (const std::int32_t handle : handles)
        started += handle >= 0 ? 1 : 0;
    // StartAll gives the number of channels it started. If three sensors take part and two start,
    // the whole recording counts as failed and no file is written.
    if (recorder.StartAll(handles, count) != started) {
        QString why;
        for (int slot = 0; slot < CRecordAllChannels::kSlotCount && why.isEmpty(); ++slot)
            why = recorder.channel(slot).allocationError();
        std::fprintf(stderr, "the recording did not start%s%s\n", why.isEmpty() ? "" : ": ",
                     qUtf8Printable(why));
        result = 1;
    } else {
        if (several)
            std::printf("recording %d samples (%d s) on %d slots...\n", count, a.seconds, started);
        else
            std::printf("ID: %d, recording %d samples (%d s)...\n", id, count, a.seconds);
        // Output to a pipe or file is buffered; without the flush this line would appear only
        // after the recording.
        std::fflush(stdout);
        // The samples take S seconds to arrive; a stalled line gets a generous margin on top.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(a.seconds + 30);
        ServeUntil([&] {
            return allRecorded() || lost || g_stopRequested || std::chrono::steady_clock::now() >= deadline;
        });
        // Several causes can hold at once: a lost port also leaves slots unreported. The order of
        // the tests below makes the message name the loss, not the time-out.
        if (lost || g_stopRequested || anyShort(count)) {
            std::fprintf(stderr, "%s\n",
                         lost              ? "the sensor's port was lost during the recording"
                         : g_stopRequested ? "the recording was interrupted"
                         : !allRecorded()  ? "the recording did not complete in time"
                                           : "the recording was cut short");
            result = 1;
        } else {
            // Reached only with full counts; each channel is closed off with the number its own
            // message reported.
            for (std::size_t s = 0; s < handles.size(); ++s)
                if (handles[s] >= 0)
                    recorder.Finish(handles[s], *recorded[s]);
        }
    }
    // Restored before the files are written, so that Ctrl+C there has its earlier effect instead
    // of setting a flag nobody reads any more.
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    // Closed before anything is written: after this the library no longer touches the buffers.
    session.closeLink();
    // With several ports result may be 1 merely because a slot was left out, so the counts below
    // decide whether there is anything to write.
    if (result != 0 && !several)
        return result;
    if (!allRecorded() || anyShort(count))
        return 1;

    // The raw sample file holds one channel: slot 1's, or the first slot that recorded.
    std::size_t first = 0;
    // Stops at the last slot at the latest, so first stays a valid index. With slot 1 silent and
    // slot 2 recorded it becomes 1.
    while (first + 1 < handles.size() && handles[first] < 0)
        ++first;
    const CRecordChannel& channel = recorder.channel(static_cast<int>(first));
    if (!a.raw.isEmpty()) {
        const CStatus saved = SaveRawSampleFile(
            a.raw, channel.info()->StartTime, channel.info()->SampleInterval,
            std::span<const SRawSample>(channel.samples(), static_cast<std::size_t>(channel.count())));
        // A failed raw file only sets the exit status; the text file and the data file are still
        // attempted.
        if (!saved) {
            std::fprintf(stderr, "cannot write %s: %s\n", qUtf8Printable(a.raw),
                         qUtf8Printable(saved.error()));
            result = 1;
        } else {
            std::printf("written: %s\n", qUtf8Printable(a.raw));
        }
    }
    if (!several) {
        // sensors[0] has a value here: a single port that was not identified has already led to a
        // return.
        const int written =
            CalculateAndWriteBurst(recorder, *sensors[0], ProgramOptions().NegativePower, a.out);
        return result != 0 ? result : written;
    }
    // Pointers into sensors, which outlives the call; null marks a slot that was left out.
    std::array<const SSensorInfo*, CRecordAllChannels::kSlotCount> records{};
    for (std::size_t s = 0; s < records.size(); ++s)
        records[s] = sensors[s] ? &*sensors[s] : nullptr;
    const int written = CalculateAndWriteBurst(recorder, records, ProgramOptions().NegativePower, a.out);
    // An earlier failure, such as a slot without an answer, is reported even when the files were
    // written.
    return result != 0 ? result : written;
}
