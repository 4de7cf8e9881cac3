#include "core/session/slotreader.h"

#include <exception>

#include <QMetaObject>
#include <QSemaphore>

#include "core/measurement/reading.h"
#include "core/platform/trace.h"
#include "core/session/livereadings.h"
#include "core/session/measurementsession.h"

namespace session {

namespace {

// How often a thread waiting for its hand-over looks whether it was let go.
constexpr int kHandOverSliceMs = 20;
// Reading steps that may wait for a busy session thread: at 0.2 s averaging, one step a reading,
// nearly three hours of readings; each holds a few copied values.
constexpr int kMaxQueuedShows = 50000;

// Releases the waiting thread however the step ends.
class Release final {
public:
    explicit Release(QSemaphore& done) : m_done(done) {}
    ~Release() { m_done.release(); }
    Q_DISABLE_COPY_MOVE(Release)

private:
    QSemaphore& m_done;
};

std::uint64_t NextSerial() {
    static std::atomic<std::uint64_t> serial{0};
    return ++serial;
}

} // namespace

TViewThread::TViewThread(CMeasurementSession& session, int slot, std::int32_t handle,
                         const SSensorInfo& sensor, bool negativePower)
    : m_session(session), m_slot(slot), m_serial(NextSerial()),
      m_handle(handle), m_conversion{sensor, negativePower} {
    setObjectName(QStringLiteral("ViewThread%1").arg(slot));
}

TViewThread::~TViewThread() {
    Trace(QStringLiteral("Деструктор потока TViewThread"));
}

void TViewThread::ReplaceConversion(const SSensorInfo& sensor, bool negativePower) {
    std::lock_guard lock(m_lock);
    m_pending = SConversion{sensor, negativePower};
    m_hasPending.store(true);
}

TViewThread::SConversion TViewThread::conversion() const {
    std::lock_guard lock(m_lock);
    return m_conversion;
}

void TViewThread::takeReplacement() {
    // The flag spares the lock on every reading; the pair itself moves under the lock.
    if (!m_hasPending.exchange(false))
        return;
    std::lock_guard lock(m_lock);
    if (m_pending) {
        m_conversion = *m_pending;
        m_pending.reset();
    }
}

void TViewThread::Abandon() {
    m_abandoned->store(true);
}

bool TViewThread::measuring() const {
    return m_session.measuring() && !isAbandoned();
}

bool TViewThread::handOver(std::function<void(CMeasurementSession&)> step) {
    const std::shared_ptr<std::atomic<bool>> abandoned = m_abandoned;
    if (abandoned->load())
        return false;
    const auto done = std::make_shared<QSemaphore>(0);
    CMeasurementSession* session = &m_session;
    QMetaObject::invokeMethod(
        session,
        [session, abandoned, done, step = std::move(step)] {
            Release release(*done);
            if (!abandoned->load())
                step(*session);
        },
        Qt::QueuedConnection);
    while (!done->tryAcquire(1, kHandOverSliceMs))
        if (abandoned->load())
            return false;
    return !abandoned->load();
}

bool TViewThread::show(std::function<void(CMeasurementSession&)> step) {
    if (m_queuedShows->load() >= kMaxQueuedShows)
        return handOver(std::move(step));
    const std::shared_ptr<std::atomic<bool>> abandoned = m_abandoned;
    if (abandoned->load())
        return false;
    const std::shared_ptr<std::atomic<int>> queued = m_queuedShows;
    queued->fetch_add(1);
    CMeasurementSession* session = &m_session;
    QMetaObject::invokeMethod(
        session,
        [session, abandoned, queued, step = std::move(step)] {
            queued->fetch_sub(1);
            if (!abandoned->load())
                step(*session);
        },
        Qt::QueuedConnection);
    return true;
}

void TViewThread::run() {
    try {
        work();
    } catch (const std::exception&) {
        const int slot = m_slot;
        handOver([slot](CMeasurementSession& session) { session.readerException(slot); });
    }
}

void TViewThread::work() {
    // Measuring was set by the start before this thread was created: set here, a stop that came
    // between the creation and the first run of the thread would be undone.
    bool first = true;
    while (measuring()) {
        const int r = ReadSlot();
        if (r == -1) {
            Trace(QStringLiteral("-------------Завершение потока ViewThread"));
            return;
        }
        if (r == 0 && !first && measuring()) {
            Trace(QStringLiteral("---------------Завершение по сбою"));
            const int slot = m_slot;
            // One step: the stop (or, with reconnecting on, the closing of this slot's port) lets
            // the session's thread process its events, and a ports-lost message handled there lets
            // this thread go and reports nothing of its own. Reported in the same step, the lost
            // link is told exactly once.
            handOver([slot](CMeasurementSession& session) { session.readerLinkFailed(slot); });
            return;
        }
        if (r == 0)
            Trace(QStringLiteral("---------------Сбой 1-го чтения"));
        else
            first = false;
    }
    const int slot = m_slot;
    handOver([slot](CMeasurementSession& session) { session.readerEnded(slot); });
}

int TViewThread::ReadSlot() {
    std::uint32_t missing = 0;
    const std::int32_t r = SenslinkReadItemWithLoss(m_handle, &m_item, &missing);
    // A reading that arrives during a stop is dropped.
    if (!measuring())
        return 0;
    if (r == -1)
        return -1;
    if (r == 0)
        return 0;
    takeReplacement();
    // The same conversion for every observer, so the window and the command line write the same
    // values.
    const SReading converted = ConvertReading(m_item, m_conversion.sensor, m_conversion.negativePower);
    const SLiveReading reading{m_slot,          converted.Time,        converted.RawTorque,
                               converted.Speed, converted.Temperature, converted.Torque,
                               converted.Power};
    emit m_session.liveReadings().readingMeasured(reading);
    show([reading, missing](CMeasurementSession& session) { session.readerReading(reading, missing); });
    return 1;
}

} // namespace session
