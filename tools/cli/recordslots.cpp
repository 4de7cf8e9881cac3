// record over several ports: the same measurement session as one port, with one slot per port.
#include "recordslots.h"

#include "recordrows.h"
#include "runstop.h"
#include "sessionloop.h"

#include "core/datafile/datafile.h"
#include "core/language/interfacewords.h"
#include "core/journal/journalwriter.h"
#include "core/measurement/reading.h"
#include "core/platform/oledate.h"
#include "core/session/measurementsession.h"
#include "core/sensors/currentunits.h"
#include "core/sensors/sensorparams.h"
#include "core/settings/benchslots.h"
#include "core/settings/settings.h"
#include "senslink/senslink.h"

#include <QString>

#include <array>
#include <cstdio>
#include <string>

namespace {

using Session = CMeasurementSession;

// Looked up before connecting, so that later messages about a slot can name its port and device
// without asking the library again.
struct SlotPlace {
    int port = 0;
    std::string device;
};

const char* LossText(Session::LinkLoss cause) {
    return cause == Session::LinkLoss::PortLost ? "its port was closed or lost" : "no reading: link lost";
}

} // namespace

// Runs in a fixed order: connect, print the header, open the journal, attach the handlers,
// measure, save, sum up. Problems that still leave something to record set result to 1 and the run
// goes on; the early returns end it before any file is written. a.ports may hold at most
// Session::kSlotCount entries, because its size drives indexes into arrays of that length.
int RunRecordSlots(const SRecordArgs& a, CAtomicSave save, const SLinkOptions& link, bool reconnect) {
    SenslinkSetPostFunction(&Session::PostLibraryMessage);
    // Entries beyond the given ports stay 0.
    std::array<int, Session::kSlotCount> ports{};
    std::array<SlotPlace, Session::kSlotCount> places;
    for (std::size_t s = 0; s < a.ports.size(); ++s) {
        ports[s] = a.ports[s].port;
        char device[256] = {};
        SenslinkGetPortDevice(ports[s], device, sizeof device);
        places[s] = {ports[s], device};
    }

    Session session;
    session.setAlwaysReconnect(reconnect);
    session.setStopAllOnLoss(ReadStopAllOnLoss());
    if (!session.connectSensors(ports)) {
        // The session opens all ports or none; the port that failed is found by trying each alone.
        for (std::size_t s = 0; s < a.ports.size(); ++s) {
            // A negative handle means that the port did not open. One that does open is closed
            // again at once, as this is only a probe.
            const std::int32_t handle = _OpenPort(ports[s], nullptr);
            if (handle < 0)
                std::fprintf(stderr, "cannot open port %d (%s)\n", places[s].port, places[s].device.c_str());
            else
                _ClosePort(handle);
        }
        return 1;
    }
    // Held in an optional so that it can be destroyed right after the measurement, before the
    // function ends. The same stopper serves connecting and measuring.
    std::optional<CRunStopper> stopper;
    stopper.emplace(-1);
    ServeConnect(session, *stopper);
    // Checked before the slots are looked at, so a cancelled connect is not reported as sensors
    // that failed to answer.
    if (session.lastConnect().end == Session::ConnectEnd::Cancelled) {
        std::fprintf(stderr, "stopped before the sensors answered\n");
        return 1;
    }

    int result = 0;
    COutputLine out;
    SExperimentData data = NewExperiment(OleNow());
    std::array<bool, Session::kSlotCount> open{};
    // A slot that fails here is skipped and stays false in open, which gives it no columns and no
    // place in the final count. The others carry on, but the exit status is already 1.
    for (int s = 0; s < static_cast<int>(a.ports.size()); ++s) {
        const auto index = static_cast<std::size_t>(s);
        const Session::SSlotConnect& identity = session.lastConnect().perSlot[index];
        const SlotPlace& place = places[index];
        if (identity.state == Session::SlotState::NoAnswer) {
            std::fprintf(stderr, "slot %d: no answer from the sensor on port %d (%s)\n", s + 1, place.port,
                         place.device.c_str());
            result = 1;
            continue;
        }
        // The test of slotSensor() also guards the dereferences below.
        if (identity.state != Session::SlotState::Identified || !session.slotSensor(s)) {
            std::fprintf(stderr, "slot %d: unknown sensor parameters [ID=%d] on port %d\n", s + 1,
                         identity.sensorId, place.port);
            result = 1;
            continue;
        }
        open[index] = true;
        // The first slot has its own field and the rest are shifted by one: slot 3 has s = 2 and
        // goes to moreSensors[1].
        if (s == 0)
            data.sensor = *session.slotSensor(s);
        else
            data.moreSensors[index - 1] = *session.slotSensor(s);
        out.print("Slot %d: port %d (%s), ID: %d (%s)\n", s + 1, place.port, place.device.c_str(),
                  identity.sensorId, qUtf8Printable(LookupStoreName(identity.store)));
    }
    // Comes after the loop so that each slot's own message is printed first.
    if (session.lastConnect().end != Session::ConnectEnd::Connected) {
        std::fprintf(stderr, "no sensor answered\n");
        return 1;
    }
    out.print("%s, %s\n", qUtf8Printable(ShownSensorText(CurrentUnits().QuantityName)),
              qUtf8Printable(ShownSensorText(CurrentUnits().UnitText)));
    // The pair is kept with the experiment so that the file's exports show the derived channels.
    const SSlotPair pair = ReadDerivedPair();
    // Stored even if one of its slots is not open; CRecordRows drops the pair for its own columns
    // in that case.
    data.pair = pair;
    const SSensorInfo* input = data.sensorOf(pair.input);
    CRecordRows rows(out, open, pair, LimitsFor(input));
    rows.printHeader();

    // The suffix is added to the full name: run.tzu gets the journal run.tzu.tzj.
    const QString journalPath = a.out + QStringLiteral(".tzj");
    // The journal keeps the records of slots 2 to 4 and the pair too, so a recovered file shows
    // the derived channels as the saved one does.
    SJournalHeader journalHeader = JournalHeaderOf(data, link);
    journalHeader.moreSensors = data.moreSensors;
    journalHeader.pair = data.pair;
    auto journal = CJournalWriter::Create(journalPath, journalHeader, [](const QString& reason) {
        std::fprintf(stderr, "the journal stopped: %s\n", qUtf8Printable(reason));
    });
    // A missing journal does not stop the recording or change the exit status; each later use
    // tests journal first.
    if (!journal)
        std::fprintf(stderr, "no journal: %s\n", qUtf8Printable(journal.error()));

    std::array<std::size_t, Session::kSlotCount> readings{};
    int reconnects = 0;
    bool otherSensor = false;
    // The handlers are attached before ServeMeasurement() starts, so the first readings are not
    // missed. A reading goes into the experiment and the journal at once, whereas its printed row
    // may still have to wait for other slots.
    QObject::connect(&session, &Session::readingArrived, &session, [&](const SLiveReading& live) {
        if (live.slot < 0 || live.slot >= Session::kSlotCount)
            return;
        SReading reading;
        reading.Time = live.time;
        reading.RawTorque = live.rawTorque;
        reading.Speed = live.speed;
        reading.Temperature = live.temperature;
        reading.Torque = live.torque;
        reading.Power = live.power;
        AppendReading(data, live.slot, reading);
        if (journal)
            (*journal)->append({reading.Time, reading.Torque, reading.Power, reading.Speed,
                                static_cast<std::uint8_t>(live.slot)});
        ++readings[static_cast<std::size_t>(live.slot)];
        rows.add(live);
    });
    QObject::connect(
        &session, &Session::linkFailed, &session, [&](int slot, Session::LinkLoss cause, bool reconnecting) {
            // Set even when the link is being reopened, so a run that regains its link still ends
            // with 1.
            result = 1;
            if (otherSensor)
                return; // said already
            const SlotPlace& place = places[static_cast<std::size_t>(slot)];
            std::fprintf(stderr, "slot %d (port %d): %s\n", slot + 1, place.port, LossText(cause));
            // While reconnecting, the slot stays active in rows. The printed table therefore
            // pauses once its queue is empty, and the other slots' readings collect there until it
            // delivers again, is left out, or flush() runs.
            if (reconnecting)
                std::fprintf(stderr, "slot %d: reconnecting to port %d every 2 s\n", slot + 1, place.port);
            else
                rows.leaveOut(slot);
        });
    QObject::connect(&session, &Session::slotLeftOut, &session, [&](int slot, Session::LinkLoss cause) {
        result = 1;
        const SlotPlace& place = places[static_cast<std::size_t>(slot)];
        std::fprintf(stderr, "slot %d (port %d): %s; the other slots measure on\n", slot + 1, place.port,
                     LossText(cause));
        // Prints at once what the other slots had waiting for this one.
        rows.leaveOut(slot);
    });
    QObject::connect(&session, &Session::slotResumed, &session, [&](int slot) {
        std::fprintf(stderr, "slot %d: reconnected to its sensor on port %d\n", slot + 1,
                     places[static_cast<std::size_t>(slot)].port);
        // rows needs no call here, because a slot that was reconnecting had not been left out.
        ++reconnects;
    });
    QObject::connect(&session, &Session::otherSensorAnswered, &session, [&](int slot, std::int32_t otherId) {
        std::fprintf(stderr, "slot %d: another sensor (ID %d) on port %d: the measurement stops\n", slot + 1,
                     otherId, places[static_cast<std::size_t>(slot)].port);
        // Keeps linkFailed from adding a second message for the same stop.
        otherSensor = true;
        result = 1;
    });
    bool slotNamed = false;
    QObject::connect(&session, &Session::slotPortLost, &session, [&](int slot) {
        // A port lost outside a measurement is not reported here and leaves slotNamed false.
        if (!session.measuring())
            return;
        std::fprintf(stderr, "slot %d (port %d): %s; the measurement stops\n", slot + 1,
                     places[static_cast<std::size_t>(slot)].port, LossText(Session::LinkLoss::PortLost));
        slotNamed = true;
    });
    QObject::connect(&session, &Session::portsLost, &session, [&](bool wasMeasuring) {
        if (!wasMeasuring)
            return;
        // The general message appears only if slotPortLost has not already named a port.
        if (!slotNamed)
            std::fprintf(stderr, "the sensors' ports were closed or lost\n");
        // Going over all slots is harmless, since those never opened are inactive already. Rows
        // still waiting are printed with "-" where a slot has nothing.
        for (int slot = 0; slot < Session::kSlotCount; ++slot)
            rows.leaveOut(slot);
        result = 1;
    });

    ServeMeasurement(session, *stopper, link, a.seconds);
    // The stopper ends with the measurement and is gone before the rows are flushed and the file
    // is saved.
    stopper.reset();
    // Prints the uneven tail: with 10 readings from slot 1 and 9 from slot 2, the tenth row has
    // "-" for slot 2.
    rows.flush();

    SSensorInfo defaults;
    CSensorParams::SetDefaults(defaults);
    const CStatus saved = SaveDataFile(save, data, defaults);
    // close() is for a journal whose readings are now in the data file. After a failed save stop()
    // is used instead, as the message below points the user to the journal for the readings.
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
    std::size_t total = 0;
    for (int s = 0; s < Session::kSlotCount; ++s) {
        if (!open[static_cast<std::size_t>(s)])
            continue;
        total += readings[static_cast<std::size_t>(s)];
        // An open slot that delivered nothing makes the status 1 even though the file was written.
        if (readings[static_cast<std::size_t>(s)] == 0) {
            std::fprintf(stderr, "slot %d: no reading from the sensor on port %d\n", s + 1,
                         places[static_cast<std::size_t>(s)].port);
            result = 1;
        }
    }
    out.print("%zu readings written to %s\n", total, qUtf8Printable(a.out));
    // Lost samples are only reported; they do not change the exit status.
    if (const std::uint64_t missingSamples = session.missingSamples(); missingSamples > 0)
        std::fprintf(stderr,
                     "%llu samples were lost on the line; each reading is the mean of those that arrived\n",
                     static_cast<unsigned long long>(missingSamples));
    if (reconnects > 0)
        std::fprintf(stderr,
                     "the link was lost and regained %d time(s); the readings go on across each gap\n",
                     reconnects);
    return result;
}
