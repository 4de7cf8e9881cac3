#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QMetaType>
#include <QObject>
#include <QTimer>

#include "core/measurement/linksetup.h"
#include "core/sensors/sensorinfo.h"
#include "core/sensors/sensorparams.h"
#include "core/session/livereadings.h"
#include "core/session/slotreader.h"

class QEvent;

namespace session {
class CSlotReconnector;
} // namespace session

// The measurement of the four sensor slots, without any window: the slots' ports, their sensor
// records and the conversion each reading goes through (record + NegativePower), the ID wait, the
// start and the stop, the readers (one session::TViewThread per measuring slot), a lost link and
// lost ports, and reconnecting after a lost link (RECONNECT). It tells its observers everything
// through signals; it never calls them. Lives on one thread with an event loop (the user-interface
// thread in the program, the main thread in the command line): every method is called there and
// every signal but CLiveReadings::readingMeasured is emitted there.
//
// The owner registers CMeasurementSession::PostLibraryMessage as the library's post function
// (SenslinkSetPostFunction): the ports are opened with the session as their target, so the
// library's messages reach the session; those it does not handle itself come out of
// libraryMessage.
class CMeasurementSession final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CMeasurementSession)

public:
    static constexpr int kSlotCount = 4;
    // A slot whose link failed is opened again this often while RECONNECT is on.
    static constexpr int kReconnectRetryMs = 2000;

    // How the ID wait ended for one slot.
    enum class SlotState {
        Unused,     // no port asked for
        NoAnswer,   // the port opened, no ID came in time: the port is closed again
        Unknown,    // an ID came that no store knows: the port is closed again
        Identified, // the slot holds the sensor's record; its port stays open
    };
    struct SSlotConnect {
        SlotState state = SlotState::Unused;
        std::int32_t sensorId = 0;                // the ID that came (Unknown, Identified)
        LookupStore store = LookupStore::Unknown; // who gave the record (Identified)
    };
    enum class ConnectEnd {
        Connected, // at least one slot identified
        NoSensor,  // no slot identified: every port is closed
        Cancelled, // cancelConnect(): every port opened is closed, the records are untouched
    };
    struct SConnectOutcome {
        ConnectEnd end = ConnectEnd::NoSensor;
        std::array<SSlotConnect, kSlotCount> perSlot{};
    };
    // Why a slot's link failed while measuring.
    enum class LinkLoss {
        NoReading, // the reader got no reading after it had got one
        PortLost,  // the library reported the slot's port lost
    };
    // Finds the record of a sensor ID; the default asks CSensorParams() (sensor files, sensors.dat,
    // the ID's digits). The window passes one with its unit words.
    using SensorLookup = std::function<bool(std::int32_t id, SSensorInfo& record, LookupStore* store)>;

    explicit CMeasurementSession(QObject* parent = nullptr);
    // No publication any more: the readers are let go, the ports closed and the readers waited for.
    ~CMeasurementSession() override;

    // The library's post function (any thread): queues the message for the session given as
    // target; a target that is no live session is ignored.
    static void PostLibraryMessage(void* target, std::uint32_t message, std::int32_t wParam,
                                   std::int32_t lParam);

    // ---- set-up ----
    void setSensorLookup(SensorLookup lookup);
    // True: a lost link is reconnected whatever RECONNECT says (the command line's --reconnect).
    // False (the default): RECONNECT of the settings decides at each lost link.
    void setAlwaysReconnect(bool on) { m_alwaysReconnect = on; }

    // ---- state ----
    bool measuring() const { return m_measuring.load(); }
    bool connecting() const { return m_connecting; }
    // True while a slot waits for its sensor to come back (RECONNECT).
    bool reconnecting() const;
    // The slot's port handle, -1 when none. A stop leaves the handle of a closed port in place (the
    // library ignores it); lost ports and a failed connection clear it.
    std::int32_t slotHandle(int slot) const;
    const std::array<std::int32_t, kSlotCount>& handles() const { return m_handles; }
    // The port number the slot was connected on (0: none).
    int slotPort(int slot) const;
    // The slot's sensor record, null when the slot holds none (never identified, or ports lost).
    const SSensorInfo* slotSensor(int slot) const;
    // What the slot's reader converted its last reading with; nothing when the slot has no reader.
    std::optional<session::TViewThread::SConversion> slotConversion(int slot) const;
    // The tick count (ms) of the start: the time base of the readings, kept over reconnections.
    std::uint32_t startTick() const { return m_startTick; }
    // The link options the measurement was started with, or last changed to.
    const SLinkOptions& linkOptions() const { return m_link; }
    // Readers not yet deleted: the current ones and any let go that still end.
    std::size_t readerCount() const { return m_readers.size(); }
    // The slot's current reader, null when none (for checks; never kept).
    const session::TViewThread* slotReader(int slot) const;
    // Samples lost on the line inside the readings so far (each reading is the mean of those that
    // arrived); counted since the session was made.
    std::uint64_t missingSamples() const { return m_missingSamples.load(); }
    // The last connection's outcome.
    const SConnectOutcome& lastConnect() const { return m_lastConnect; }

    // The published reading: readingMeasured on the reader's thread, measuringChanged on the
    // session's. readingShown belongs to whoever shows the readings (the window emits it).
    CLiveReadings& liveReadings() { return m_liveReadings; }

    // ---- connecting ----
    // Opens the ports (port number per slot, 0 = slot not used) and begins the ID wait of every
    // opened port: up to kSensorIdTimeoutMs, polled on a timer, so the thread keeps serving its
    // events (idWaitProgress). Readers of an earlier measurement that ended without a stop are let
    // go and waited for first: never two readers on one slot. False, and nothing follows, when a
    // port does not open (the others opened are closed again) or a connection or a measurement
    // runs; else connectFinished follows.
    bool connectSensors(const std::array<int, kSlotCount>& ports);
    // Ends the ID wait at once (the window closed): connectFinished(Cancelled).
    void cancelConnect();

    // ---- measuring ----
    // Configures every identified slot's link (ConfigureLink, one start tick for all), sets
    // measuring and starts one reader per identified slot. False when no slot is identified or it
    // measures already. The NegativePower option in force (ProgramOptions) goes into the conversion.
    bool start(const SLinkOptions& link);
    // Ends the measurement: measuring off (measuringChanged), then closeLink(). The readers end on
    // their own once their port is closed; nothing waits for them. Nothing when not measuring.
    void stop();
    // Lets queued events run, announces linkClosing (the last moment to read the ports'
    // statistics), closes the session's ports and ends every reconnection attempt.
    void closeLink();
    // The averaging or the filter changed (also while measuring): every open slot gets it.
    void applyAveraging(const SLinkOptions& link);
    void applyFilter(const SLinkOptions& link);

    // Replaces the slot's sensor record (a zero saved, parameters edited) and hands it, with the
    // NegativePower option in force, to the slot's running reader, which converts its next reading
    // with it. False, and nothing changed, when the slot holds no record.
    bool replaceSlotSensor(int slot, const SSensorInfo& record);
    // The NegativePower option changed: the running readers take it with their records.
    void refreshConversions();

signals:
    void connectingChanged(bool connecting);
    // During the ID wait, on every poll.
    void idWaitProgress(int elapsedMs, int totalMs);
    // Once per identified slot at the end of the ID wait, before connectFinished.
    void sensorIdentified(int slot, const SSensorInfo& record);
    void connectFinished(const CMeasurementSession::SConnectOutcome& outcome);
    // Also published on liveReadings().measuringChanged (emitted first).
    void measuringChanged(bool measuring);
    // A reading on the session's thread, in the order the slot's reader read them, after
    // liveReadings().readingMeasured; none of a reader after it was let go.
    void readingArrived(const SLiveReading& reading);
    // The slot's reader saw the measurement stop (not after a lost link or lost ports).
    void measurementEnded(int slot);
    // The slot's link failed while measuring. reconnecting: the measurement goes on and the slot is
    // reopened every kReconnectRetryMs; else the measurement was stopped first.
    void linkFailed(int slot, CMeasurementSession::LinkLoss cause, bool reconnecting);
    // The slot's sensor answered again: its link is set up in the experiment's time base and a new
    // reader measures on into the same experiment.
    void slotResumed(int slot);
    // Another sensor answered on a reconnected slot: its readings do not belong to the experiment,
    // the measurement stops (linkFailed follows).
    void otherSensorAnswered(int slot, std::int32_t sensorId);
    // The library reported the ports lost (without reconnecting): every port is closed, every
    // record released, every reader let go; wasMeasuring: the measurement was stopped by it.
    void portsLost(bool wasMeasuring);
    void slotSensorReplaced(int slot, const SSensorInfo& record);
    // Just before the session's ports close (direct connections only).
    void linkClosing();
    // A reader ended by an exception.
    void readerFailed(int slot);
    // A library message the session does not handle (raw recording, port events).
    void libraryMessage(std::uint32_t message, std::int32_t wParam, std::int32_t lParam);

protected:
    void customEvent(QEvent* event) override;

private:
    friend class session::TViewThread;
    friend class session::CSlotReconnector;

    // Steps the readers hand over (session's thread).
    void readerReading(const SLiveReading& reading, std::uint32_t missing);
    void readerLinkFailed(int slot);
    void readerEnded(int slot);
    void readerException(int slot);
    // Steps of the reconnector.
    void resumeSlot(int slot, std::int32_t handle);
    void stopAfterLinkFailure(int slot, LinkLoss cause);

    void onPortLost(std::int32_t handle);
    void handleLinkFailure(int slot, LinkLoss cause);
    bool reconnectOn() const;
    void pollIds();
    void finishConnect(ConnectEnd end);
    void setMeasuring(bool on);
    void startReader(int slot);
    void readerFinished(std::uint64_t serial);
    // Lets every reader go; with wait, also waits until each has ended and deletes it.
    void retireReaders(bool wait);
    void closePort(int slot);
    bool validSlot(int slot) const { return slot >= 0 && slot < kSlotCount; }

    CLiveReadings m_liveReadings;
    SensorLookup m_lookup;
    bool m_alwaysReconnect = false;
    std::atomic<bool> m_measuring{false};
    bool m_connecting = false;
    std::array<std::int32_t, kSlotCount> m_handles{-1, -1, -1, -1};
    std::array<int, kSlotCount> m_ports{};
    std::array<std::optional<SSensorInfo>, kSlotCount> m_sensors{};
    std::array<session::TViewThread*, kSlotCount> m_current{};
    std::vector<session::TViewThread*> m_readers;
    std::uint32_t m_startTick = 0;
    SLinkOptions m_link{};
    std::atomic<std::uint64_t> m_missingSamples{0};
    SConnectOutcome m_lastConnect{};
    // The ID wait.
    QTimer m_idTimer;
    std::uint32_t m_idWaitStart = 0;
    std::array<std::int32_t, kSlotCount> m_ids{};
    session::CSlotReconnector* m_reconnector = nullptr;
};

Q_DECLARE_METATYPE(CMeasurementSession::SConnectOutcome)
Q_DECLARE_METATYPE(CMeasurementSession::LinkLoss)
