// The measurement session without any window, against the simulated sensor on a pseudo-terminal:
// the ID wait, start and stop, the readings in order, a replaced record, a lost link, lost ports
// and reconnecting into the same experiment.
#include "core/session/measurementsession.h"

#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include "core/settings/settings.h"
#include "senslink/senslink.h"
#include "support/simulatedsensor.h"
#include "support/temphome.h"

namespace {

// Simulator defaults: constant raw torque 1000 through the coefficient 0.52124053.
constexpr double kDefaultTorque = 1000 * 0.52124053;
// The index is the slot and the value its port: slot 0 uses port 1, and a 0 leaves the slot
// unused.
constexpr std::array<int, CMeasurementSession::kSlotCount> kPortOne{1, 0, 0, 0};

// Everything the session told, in the order it told it (session's thread), and what its readers
// published on their own threads.
struct Observed {
    // Names in the order they happened, with the slot number appended where there is one, such as
    // "failed0". Tests compare positions in this list to check the order of signals.
    std::vector<std::string> events;
    std::vector<SLiveReading> readings;
    std::vector<double> failedTorques;
    std::optional<CMeasurementSession::SConnectOutcome> outcome;
    std::vector<int> progress;
    // Guards the two fields below, which are written on a reader's thread. The fields above are
    // written on the session's thread and need no lock.
    std::mutex measuredLock;
    int measured = 0;
    // Starts true and is only ever turned false, so a single reading published on the session's
    // thread is enough to fail the check. It says nothing while measured is 0.
    bool measuredOnOtherThread = true;

    int count(const std::string& event) const {
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }
    std::size_t index(const std::string& event) const {
        // An event not seen gives events.size(), which is above every real position. So index(a) <
        // index(b) proves that a happened, but not that b did; where b matters, it needs a count
        // or a wait of its own.
        return static_cast<std::size_t>(std::find(events.begin(), events.end(), event) - events.begin());
    }
};

// Runs the session on the test's own thread, so its timers and queued signals are served only
// while a test pumps events, as waitFor() and drain() do. The usual path is simulator,
// connectSensors(), the wait for an outcome, then start(); startMeasuring() does all of it.
class MeasurementSessionTest : public CTempHomeTest {
protected:
    // In milliseconds, and well above the 8 s after which an ID wait gives up, so that end can be
    // waited for too.
    static constexpr int kWaitMs = 30000;

    static void SetUpTestSuite() {
        // The session's timers and hand-overs want an application object; the core suite has none.
        if (!QCoreApplication::instance()) {
            // QCoreApplication keeps references to argc and argv, so they must live as long as it
            // does; hence all of them are static.
            static int argc = 1;
            static char name[] = "test_core";
            static char* argv[] = {name, nullptr};
            static QCoreApplication app(argc, argv);
        }
    }

    void SetUp() override {
        home.copyShipped(QStringLiteral("sensors.dat"));
        LoadProgramOptions();
        // The library posts through this one function, so it is set before a test opens a port;
        // otherwise a lost port would not reach the session.
        SenslinkSetPostFunction(&CMeasurementSession::PostLibraryMessage);
        session = std::make_unique<CMeasurementSession>();
        // Connected before any test acts on the session, so that no early signal is missed.
        observe(*session);
    }

    void TearDown() override {
        // The session goes first, while its device and the post function are still in place, and
        // its destructor waits for its readers. The simulator goes last, so its end is not taken
        // for a lost port.
        session.reset();
        SenslinkSetPortDevice(1, nullptr);
        SenslinkSetPostFunction(nullptr);
        simulator.reset();
    }

    // With onLink the device is reached by a fixed name in the home folder, which a later
    // simulator can take over. Otherwise the port points at this simulator's own pseudo-terminal.
    void startSimulator(std::vector<std::string> arguments = {}, bool onLink = false) {
        if (onLink)
            arguments.insert(arguments.end(), {"--link", link().toStdString()});
        // The new simulator is constructed before the assignment destroys an old one, so both may
        // exist for a moment. Tests that reuse the link reset the old one first.
        simulator = std::make_unique<CSimulatedSensor>(std::move(arguments));
        ASSERT_TRUE(simulator->started());
        SenslinkSetPortDevice(1, onLink ? link().toLocal8Bit().constData() : simulator->path().c_str());
    }

    QString link() const { return home.file(QStringLiteral("sensor-link")); }

    // The session is the context object of the connections, so a signal from another thread is
    // queued to the session's thread, and the connections end with the session.
    void observe(CMeasurementSession& s) {
        using S = CMeasurementSession;
        QObject::connect(&s, &S::connectFinished, &s, [this](const S::SConnectOutcome& outcome) {
            seen.outcome = outcome;
            seen.events.push_back("connected");
        });
        QObject::connect(&s, &S::idWaitProgress, &s,
                         [this](int elapsed, int) { seen.progress.push_back(elapsed); });
        QObject::connect(&s, &S::sensorIdentified, &s, [this](int slot, const SSensorInfo&) {
            seen.events.push_back("identified" + std::to_string(slot));
        });
        QObject::connect(&s, &S::measuringChanged, &s,
                         [this](bool on) { seen.events.push_back(on ? "measuring" : "stopped"); });
        // Recorded under names of its own, so that a test can check which of the two objects
        // announces the change first.
        QObject::connect(&s.liveReadings(), &CLiveReadings::measuringChanged, &s, [this](bool on) {
            seen.events.push_back(on ? "published measuring" : "published stopped");
        });
        QObject::connect(&s, &S::readingArrived, &s,
                         [this](const SLiveReading& r) { seen.readings.push_back(r); });
        QObject::connect(&s, &S::measurementEnded, &s,
                         [this](int slot) { seen.events.push_back("ended" + std::to_string(slot)); });
        // One signal, two names: a loss that is being retried gives "reconnecting0", a final one
        // "failed0", so tests can count them apart.
        QObject::connect(&s, &S::linkFailed, &s, [this](int slot, S::LinkLoss, bool reconnecting) {
            seen.events.push_back((reconnecting ? "reconnecting" : "failed") + std::to_string(slot));
        });
        QObject::connect(&s, &S::slotResumed, &s,
                         [this](int slot) { seen.events.push_back("resumed" + std::to_string(slot)); });
        QObject::connect(&s, &S::otherSensorAnswered, &s, [this](int, std::int32_t id) {
            seen.events.push_back("other " + std::to_string(id));
        });
        QObject::connect(&s, &S::portsLost, &s, [this](bool was) {
            seen.events.push_back(was ? "ports lost measuring" : "ports lost");
        });
        QObject::connect(&s, &S::linkClosing, &s, [this] { seen.events.push_back("closing"); });
        // The direct connection runs this on the thread that emits. A queued one would run on the
        // session's thread and could not show where the reading was published. The thread to
        // compare with is captured now, while observe() runs on it.
        QObject::connect(
            &s.liveReadings(), &CLiveReadings::readingMeasured, &s,
            [this, main = QThread::currentThread()](const SLiveReading&) {
                std::lock_guard lock(seen.measuredLock);
                ++seen.measured;
                if (QThread::currentThread() == main)
                    seen.measuredOnOtherThread = false;
            },
            Qt::DirectConnection);
    }

    // Polls a condition, letting queued events run, until it holds or the (generous) time is up.
    static bool waitFor(const std::function<bool()>& condition, int ms = kWaitMs) {
        // The condition is tested before the deadline, so one that comes true during the last
        // pause still counts. Without processEvents() the queued signals that the conditions wait
        // for would not arrive.
        QDeadlineTimer deadline(ms);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        return true;
    }

    // Every step a reader posted before it ended has run.
    void drain() {
        // The order matters: while a reader lives it can still post, so events are delivered only
        // once none is left. A fatal failure leaves just this helper, which is why callers wrap it
        // in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(waitFor([&] { return session->readerCount() == 0; }));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    static SLinkOptions fastLink() {
        SLinkOptions link;
        // A short window brings the first readings quickly; the test with the hour-long window
        // covers the opposite case.
        link.AveragingSeconds = 0.2;
        return link;
    }

    // Simulator, ID wait and start; returns when the session measures.
    void startMeasuring(std::vector<std::string> arguments = {}, bool onLink = false) {
        ASSERT_NO_FATAL_FAILURE(startSimulator(std::move(arguments), onLink));
        // A test may come here twice; an outcome left from the first connection would end the wait
        // below at once.
        seen.outcome.reset();
        ASSERT_TRUE(session->connectSensors(kPortOne));
        // No event has been served since connectSensors(), so the answer cannot have been taken in
        // yet and the refusal does not depend on timing.
        EXPECT_FALSE(session->start(fastLink())) << "a start before the sensor answered";
        ASSERT_TRUE(waitFor([&] { return seen.outcome.has_value(); }));
        ASSERT_EQ(seen.outcome->end, CMeasurementSession::ConnectEnd::Connected);
        ASSERT_TRUE(session->start(fastLink()));
        ASSERT_TRUE(session->measuring());
    }

    // Counts from the beginning of the test, since seen is not cleared. To wait for new readings,
    // add to the number already there, as in before + 4.
    bool waitForReadings(std::size_t count) {
        return waitFor([&] { return seen.readings.size() >= count; });
    }

    // Members are destroyed in reverse order, so the session, whose connections write into seen,
    // goes before it.
    Observed seen;
    std::unique_ptr<CSimulatedSensor> simulator;
    std::unique_ptr<CMeasurementSession> session;
};

} // namespace

TEST_F(MeasurementSessionTest, TheIdWaitIdentifiesTheSensorWhileTheThreadServesItsEvents) {
    // The delayed answer leaves time for the second connectSensors() to meet a running wait, and
    // for progress to be reported.
    ASSERT_NO_FATAL_FAILURE(startSimulator({"--id-delay", "1"}));
    ASSERT_TRUE(session->connectSensors(kPortOne));
    EXPECT_TRUE(session->connecting());
    EXPECT_FALSE(session->connectSensors(kPortOne)) << "a second wait while one runs";
    ASSERT_TRUE(waitFor([&] { return seen.outcome.has_value(); }));
    EXPECT_FALSE(session->connecting());
    EXPECT_EQ(seen.outcome->end, CMeasurementSession::ConnectEnd::Connected);
    EXPECT_EQ(seen.outcome->perSlot[0].state, CMeasurementSession::SlotState::Identified);
    EXPECT_EQ(seen.outcome->perSlot[0].sensorId, 12345);
    EXPECT_EQ(seen.outcome->perSlot[1].state, CMeasurementSession::SlotState::Unused);
    ASSERT_NE(session->slotSensor(0), nullptr);
    EXPECT_EQ(session->slotSensor(0)->SensorID, 12345);
    EXPECT_EQ(session->slotSensor(1), nullptr);
    // An open port has a handle of 0 or more; -1 means none.
    EXPECT_GE(session->slotHandle(0), 0);
    EXPECT_EQ(session->slotHandle(1), -1);
    EXPECT_LT(seen.index("identified0"), seen.index("connected"));
    // The wait was told while it ran, the time rising.
    ASSERT_GE(seen.progress.size(), 2u);
    // Equal neighbours count as sorted, so the check that the last value is above 0 is needed to
    // show that time really moved.
    EXPECT_TRUE(std::is_sorted(seen.progress.begin(), seen.progress.end()));
    EXPECT_GT(seen.progress.back(), 0);
    EXPECT_FALSE(session->measuring());
}

TEST_F(MeasurementSessionTest, ACancelledIdWaitClosesThePortAndKeepsNothing) {
    // The answer would come long after the wait is over, so the cancel cannot race with it.
    ASSERT_NO_FATAL_FAILURE(startSimulator({"--id-delay", "600"}));
    ASSERT_TRUE(session->connectSensors(kPortOne));
    ASSERT_TRUE(waitFor([&] { return seen.progress.size() >= 2; }));
    session->cancelConnect();
    // No event is served in between, so the outcome must be delivered before cancelConnect()
    // returns.
    ASSERT_TRUE(seen.outcome.has_value());
    EXPECT_EQ(seen.outcome->end, CMeasurementSession::ConnectEnd::Cancelled);
    EXPECT_FALSE(session->connecting());
    EXPECT_EQ(session->slotHandle(0), -1);
    EXPECT_FALSE(session->start(fastLink()));
    EXPECT_FALSE(session->measuring());
}

TEST_F(MeasurementSessionTest, ASensorThatNeverAnswersLeavesNoSlotAndNoOpenPort) {
    ASSERT_NO_FATAL_FAILURE(startSimulator({"--id-delay", "600"}));
    ASSERT_TRUE(session->connectSensors(kPortOne));
    // The wait gives up after its 8 s.
    ASSERT_TRUE(waitFor([&] { return seen.outcome.has_value(); }));
    EXPECT_EQ(seen.outcome->end, CMeasurementSession::ConnectEnd::NoSensor);
    EXPECT_EQ(seen.outcome->perSlot[0].state, CMeasurementSession::SlotState::NoAnswer);
    EXPECT_EQ(session->slotHandle(0), -1);
    EXPECT_EQ(session->slotSensor(0), nullptr);
    EXPECT_EQ(seen.count("identified0"), 0);
    EXPECT_FALSE(session->start(fastLink()));
}

TEST_F(MeasurementSessionTest, AnIdTheLookupDoesNotKnowClosesItsPort) {
    std::vector<std::int32_t> asked;
    // Takes the place of the session's own lookup and must be set before connecting. Returning
    // false means that there is no record for the ID.
    session->setSensorLookup([&](std::int32_t id, SSensorInfo&, LookupStore*) {
        asked.push_back(id);
        return false;
    });
    ASSERT_NO_FATAL_FAILURE(startSimulator());
    ASSERT_TRUE(session->connectSensors(kPortOne));
    ASSERT_TRUE(waitFor([&] { return seen.outcome.has_value(); }));
    EXPECT_EQ(asked, std::vector<std::int32_t>{12345});
    EXPECT_EQ(seen.outcome->end, CMeasurementSession::ConnectEnd::NoSensor);
    // Unknown differs from NoAnswer: the sensor did answer, and its ID is kept in the outcome so
    // that it can be named.
    EXPECT_EQ(seen.outcome->perSlot[0].state, CMeasurementSession::SlotState::Unknown);
    EXPECT_EQ(seen.outcome->perSlot[0].sensorId, 12345);
    EXPECT_EQ(session->slotHandle(0), -1);
    EXPECT_EQ(session->slotSensor(0), nullptr);
}

TEST_F(MeasurementSessionTest, APortThatDoesNotOpenStartsNoWait) {
    SenslinkSetPortDevice(1, home.file(QStringLiteral("no-such-device")).toLocal8Bit().constData());
    // The failure is told by the return value alone; the events served below give a stray
    // connectFinished the chance to show itself.
    EXPECT_FALSE(session->connectSensors(kPortOne));
    EXPECT_FALSE(session->connecting());
    EXPECT_EQ(session->slotHandle(0), -1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(seen.outcome.has_value());
}

TEST_F(MeasurementSessionTest, ReadingsArriveInOrderWithRisingTimesAndNoneAfterTheStop) {
    ASSERT_NO_FATAL_FAILURE(startMeasuring());
    // Whoever listens to the published readings is told before the session's own signal goes out.
    EXPECT_LT(seen.index("published measuring"), seen.index("measuring"));
    EXPECT_EQ(session->readerCount(), 1u);
    ASSERT_NE(session->slotReader(0), nullptr);
    ASSERT_TRUE(waitForReadings(6));

    session->stop();
    EXPECT_FALSE(session->measuring());
    EXPECT_LT(seen.index("stopped"), seen.index("closing"));
    ASSERT_NO_FATAL_FAILURE(drain());
    // Counted after the first drain, because readings made before the stop may still be queued
    // when stop() returns. The second drain then shows that no more follow.
    const std::size_t kept = seen.readings.size();
    EXPECT_EQ(seen.count("ended0"), 1);
    EXPECT_EQ(seen.count("failed0"), 0);
    ASSERT_NO_FATAL_FAILURE(drain());
    EXPECT_EQ(seen.readings.size(), kept) << "a reading after the stop";

    for (std::size_t i = 0; i < seen.readings.size(); ++i) {
        EXPECT_EQ(seen.readings[i].slot, 0);
        // The simulated torque is constant at about 521.24, and the tolerance of 1 allows for
        // rounding and averaging.
        EXPECT_NEAR(seen.readings[i].torque, kDefaultTorque, 1.0);
        if (i > 0) {
            EXPECT_GT(seen.readings[i].time, seen.readings[i - 1].time) << i;
        }
    }
    {
        std::lock_guard lock(seen.measuredLock);
        // Each reading was published on the reader's thread before it reached the session's.
        EXPECT_EQ(static_cast<std::size_t>(seen.measured), kept);
        EXPECT_TRUE(seen.measuredOnOtherThread);
    }
    // The record stays for saving after a stop; a second stop does nothing.
    EXPECT_NE(session->slotSensor(0), nullptr);
    session->stop();
    EXPECT_EQ(seen.count("stopped"), 1);
}

TEST_F(MeasurementSessionTest, AStopIsNotHeldUpByALongAveragingWindow) {
    ASSERT_NO_FATAL_FAILURE(startSimulator());
    ASSERT_TRUE(session->connectSensors(kPortOne));
    ASSERT_TRUE(waitFor([&] { return seen.outcome.has_value(); }));
    SLinkOptions hour;
    // A stop that waited for the window to fill would take an hour and run into the 30 s limit of
    // drain().
    hour.AveragingSeconds = 3600;
    ASSERT_TRUE(session->start(hour));
    session->stop();
    // Closing the port ends the reader's wait for the first window at once.
    ASSERT_NO_FATAL_FAILURE(drain());
    EXPECT_TRUE(seen.readings.empty());
}

TEST_F(MeasurementSessionTest, AReplacedRecordConvertsTheReadingsAfterIt) {
    ASSERT_NO_FATAL_FAILURE(startMeasuring());
    ASSERT_TRUE(waitForReadings(2));
    // A copy is changed and handed back whole; the session's own record stays untouched until
    // replaceSlotSensor() takes the new one.
    SSensorInfo record = *session->slotSensor(0);
    // Moves the torque from about 521.24 to 621.24, far outside the tolerance of 1, so each
    // reading can be assigned to the old or the new record.
    record.ZeroOffset = 100.0f;
    std::optional<int> replacedSlot;
    QObject::connect(session.get(), &CMeasurementSession::slotSensorReplaced, session.get(),
                     [&](int slot, const SSensorInfo& r) {
                         replacedSlot = slot;
                         EXPECT_EQ(r.ZeroOffset, 100.0f);
                     });
    // Counts what has reached the session's thread, while measuredBefore counts what the reader
    // has converted. The second can be higher, as readings may still be queued. Both are taken
    // before the replacement.
    const std::size_t before = seen.readings.size();
    const auto measuredBefore = [&] {
        std::lock_guard lock(seen.measuredLock);
        return static_cast<std::size_t>(seen.measured);
    }();
    ASSERT_TRUE(session->replaceSlotSensor(0, record));
    // Already set here without serving events, so the signal is emitted within the call.
    EXPECT_EQ(replacedSlot, 0);
    EXPECT_EQ(session->slotSensor(0)->ZeroOffset, 100.0f);
    ASSERT_TRUE(waitForReadings(before + 4));

    // Once a reading carries the new zero, every later one does: the record changed whole, between
    // two readings.
    std::size_t first = seen.readings.size();
    for (std::size_t i = before; i < seen.readings.size(); ++i) {
        if (std::abs(seen.readings[i].torque - (kDefaultTorque + 100)) < 1.0) {
            first = std::min(first, i);
        } else {
            EXPECT_NEAR(seen.readings[i].torque, kDefaultTorque, 1.0) << i;
            EXPECT_EQ(first, seen.readings.size()) << "an old reading after a new one at " << i;
        }
    }
    // Of the readings converted after the replacement, at most the one in hand keeps the old record.
    EXPECT_LE(first, measuredBefore + 1);
    ASSERT_TRUE(session->slotConversion(0).has_value());
    EXPECT_EQ(session->slotConversion(0)->sensor.ZeroOffset, 100.0f);

    // A slot without a record takes none.
    EXPECT_FALSE(session->replaceSlotSensor(1, record));
    EXPECT_EQ(session->slotSensor(1), nullptr);
}

TEST_F(MeasurementSessionTest, AChangedNegativePowerOptionReachesTheRunningReader) {
    // Set before the start, so the conversion begins with it; a later change has to be handed over
    // by refreshConversions().
    ProgramOptions().NegativePower = true;
    ASSERT_NO_FATAL_FAILURE(startMeasuring());
    ASSERT_TRUE(waitForReadings(1));
    ASSERT_TRUE(session->slotConversion(0).has_value());
    EXPECT_TRUE(session->slotConversion(0)->negativePower);
    ProgramOptions().NegativePower = false;
    session->refreshConversions();
    const std::size_t before = seen.readings.size();
    // Taken between two readings, with the record as it is.
    ASSERT_TRUE(waitFor([&] {
        // Polled, because the running reader takes the change at its own time and not within
        // refreshConversions(). The result is optional, so it is tested before use.
        const auto conversion = session->slotConversion(0);
        return conversion && !conversion->negativePower;
    }));
    EXPECT_EQ(session->slotConversion(0)->sensor.SensorID, 12345);
    ASSERT_TRUE(waitForReadings(before + 1));
}

TEST_F(MeasurementSessionTest, ASensorFallingSilentStopsTheMeasurementAndKeepsTheRecord) {
    ASSERT_NO_FATAL_FAILURE(startMeasuring());
    // A silence before the first reading is waited out; one after it is a lost link.
    ASSERT_TRUE(waitForReadings(1));
    // The device stays in place and merely falls silent, so this is a failed link and not a lost
    // port.
    simulator->suspend();
    ASSERT_TRUE(waitFor([&] { return !session->measuring(); }));
    ASSERT_NO_FATAL_FAILURE(drain());
    EXPECT_EQ(seen.count("failed0"), 1);
    // A receiver of linkFailed thus learns of the loss after the measurement has been reported as
    // stopped.
    EXPECT_LT(seen.index("stopped"), seen.index("failed0"));
    EXPECT_EQ(seen.count("ended0"), 0) << "a lost link is no plain stop";
    EXPECT_EQ(seen.count("ports lost measuring"), 0);
    // The port was not lost: the record stays for saving.
    EXPECT_NE(session->slotSensor(0), nullptr);
}

TEST_F(MeasurementSessionTest, LostPortsEndTheMeasurementReleaseTheRecordsAndLetTheReadersGo) {
    ASSERT_NO_FATAL_FAILURE(startMeasuring());
    ASSERT_TRUE(waitForReadings(2));
    // Kept now, because slotHandle() gives -1 once the port is lost.
    const std::int32_t handle = session->slotHandle(0);
    // A late message about another connection's port, and one for no session, change nothing.
    CMeasurementSession::PostLibraryMessage(session.get(), SENSLINK_MSG_PORT_LOST, handle + 100, 0);
    int notASession = 0;
    // This address belongs to no session, so the post function must recognise its target before
    // using it as one.
    CMeasurementSession::PostLibraryMessage(&notASession, SENSLINK_MSG_PORT_LOST, handle, 0);
    // Delivers what the two calls may have posted; otherwise the checks below would pass merely
    // because nothing had been handled yet.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(session->measuring());
    EXPECT_EQ(seen.count("ports lost measuring"), 0);

    // The library's message for the session's port, as its port thread posts it when the device
    // goes away (posted here, so a silence the reader notices first cannot come before it).
    CMeasurementSession::PostLibraryMessage(session.get(), SENSLINK_MSG_PORT_LOST, handle, 0);
    ASSERT_TRUE(waitFor([&] { return seen.count("ports lost measuring") == 1; }));
    EXPECT_FALSE(session->measuring());
    EXPECT_EQ(session->slotSensor(0), nullptr);
    EXPECT_EQ(session->slotHandle(0), -1);
    // The slot lets go of its reader at once, though the reader may still be finishing;
    // readerCount() reaches 0 only later, which drain() waits for.
    EXPECT_EQ(session->slotReader(0), nullptr);
    EXPECT_LT(seen.index("stopped"), seen.index("ports lost measuring"));
    // Nothing a let-go reader still had reaches anyone.
    const std::size_t kept = seen.readings.size();
    ASSERT_NO_FATAL_FAILURE(drain());
    EXPECT_EQ(seen.readings.size(), kept);
    // Lost ports are told by portsLost alone; neither a plain end nor a failed link is reported
    // for the slot.
    EXPECT_EQ(seen.count("ended0"), 0);
    EXPECT_EQ(seen.count("failed0"), 0);

    // A new connection on a new sensor measures again with one reader.
    ASSERT_NO_FATAL_FAILURE(startMeasuring());
    // Exactly one: the reader let go earlier is no longer counted next to the new one.
    EXPECT_EQ(session->readerCount(), 1u);
    ASSERT_TRUE(waitForReadings(kept + 2));
}

TEST_F(MeasurementSessionTest, TheLibrarysPortLostMessageReachesTheSessionThatOpenedThePort) {
    ASSERT_NO_FATAL_FAILURE(startSimulator());
    ASSERT_TRUE(session->connectSensors(kPortOne));
    ASSERT_TRUE(waitFor([&] { return seen.outcome.has_value(); }));
    ASSERT_NE(session->slotSensor(0), nullptr);
    // Here the message comes from the library itself, unlike in the test before, which posts it by
    // hand. No measurement runs, so the event is the plain "ports lost".
    simulator.reset(); // the sensor goes away before any start
    ASSERT_TRUE(waitFor([&] { return seen.count("ports lost") == 1; }));
    EXPECT_EQ(session->slotSensor(0), nullptr);
    EXPECT_EQ(session->slotHandle(0), -1);
    EXPECT_FALSE(session->start(fastLink()));
}

TEST_F(MeasurementSessionTest, OtherLibraryMessagesArePassedOn) {
    std::vector<std::uint32_t> passed;
    QObject::connect(session.get(), &CMeasurementSession::libraryMessage, session.get(),
                     [&](std::uint32_t message, std::int32_t, std::int32_t) { passed.push_back(message); });
    CMeasurementSession::PostLibraryMessage(session.get(), SENSLINK_MSG_RECORD_DONE, 1, 2);
    CMeasurementSession::PostLibraryMessage(session.get(), SENSLINK_MSG_PORT_EVENT, 8, 0);
    // The messages are posted, not handled within the call, so they have to be delivered before
    // the check.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(passed, (std::vector<std::uint32_t>{SENSLINK_MSG_RECORD_DONE, SENSLINK_MSG_PORT_EVENT}));
}

TEST_F(MeasurementSessionTest, DestroyingTheSessionWhileAReaderReadsEndsTheReader) {
    ASSERT_NO_FATAL_FAILURE(startMeasuring());
    ASSERT_TRUE(waitForReadings(1));
    bool gone = false;
    // Without a context object the lambda runs directly in the thread that destroys the reader, so
    // no event has to be served before gone is set.
    QObject::connect(session->slotReader(0), &QObject::destroyed, [&] { gone = true; });
    session.reset(); // no stop first: the destructor ends the reader, waits for it and deletes it
    EXPECT_TRUE(gone);
}

namespace {

class SessionReconnectTest : public MeasurementSessionTest {
protected:
    void SetUp() override {
        MeasurementSessionTest::SetUp();
        // Set before any start, so that a lost link leads to retries and not to a stop.
        session->setAlwaysReconnect(true);
    }
};

} // namespace

TEST_F(SessionReconnectTest, ALostLinkResumesIntoTheSameTimeBaseWhenTheSameSensorAnswers) {
    ASSERT_NO_FATAL_FAILURE(startMeasuring({}, true));
    ASSERT_TRUE(waitForReadings(4));
    // The reading times count from this tick; it must survive the reconnection, or times would
    // start again.
    const std::uint32_t startTick = session->startTick();

    simulator.reset(); // the sensor goes away
    ASSERT_TRUE(waitFor([&] { return seen.count("reconnecting0") == 1; }));
    EXPECT_TRUE(session->measuring());
    EXPECT_TRUE(session->reconnecting());
    // The port is closed while the session still counts as measuring. Its record stays, so the
    // readings after the gap can go on with it.
    EXPECT_EQ(session->slotHandle(0), -1);
    EXPECT_NE(session->slotSensor(0), nullptr);
    // Taken after the loss was reported, so the four more readings awaited below belong to the
    // resumed link.
    const std::size_t before = seen.readings.size();

    ASSERT_NO_FATAL_FAILURE(startSimulator({}, true)); // the same sensor, back on the same link
    ASSERT_TRUE(waitFor([&] { return seen.count("resumed0") == 1 && seen.readings.size() >= before + 4; }));
    EXPECT_TRUE(session->measuring());
    EXPECT_FALSE(session->reconnecting());
    EXPECT_EQ(session->startTick(), startTick);
    EXPECT_EQ(seen.count("stopped"), 0);
    // One time base: the times go on rising over the gap, which lasts at least one retry.
    double widest = 0;
    for (std::size_t i = 1; i < seen.readings.size(); ++i) {
        EXPECT_GT(seen.readings[i].time, seen.readings[i - 1].time) << i;
        widest = std::max(widest, seen.readings[i].time - seen.readings[i - 1].time);
    }
    // Neighbouring readings normally lie near the 0.2 s window apart, so a step above 1 s shows
    // that the gap itself was counted in the times.
    EXPECT_GT(widest, 1.0);
}

TEST_F(SessionReconnectTest, AnotherSensorOnTheLinkStopsTheMeasurement) {
    ASSERT_NO_FATAL_FAILURE(startMeasuring({}, true));
    ASSERT_TRUE(waitForReadings(2));
    simulator.reset();
    ASSERT_TRUE(waitFor([&] { return seen.count("reconnecting0") == 1; }));
    // The same link name now leads to a sensor with another ID, so the port opens again but the
    // answer does not match the slot's record.
    ASSERT_NO_FATAL_FAILURE(startSimulator({"--id", "54321"}, true));
    ASSERT_TRUE(waitFor([&] { return !session->measuring(); }));
    EXPECT_EQ(seen.count("other 54321"), 1);
    // The first loss was recorded as "reconnecting0", so this one is the final failure after the
    // other sensor answered.
    EXPECT_EQ(seen.count("failed0"), 1);
    // The foreign ID is told first, then the stop, then the failure, so a receiver knows the
    // reason before the measurement ends.
    EXPECT_LT(seen.index("other 54321"), seen.index("stopped"));
    EXPECT_LT(seen.index("stopped"), seen.index("failed0"));
    EXPECT_FALSE(session->reconnecting());
}
