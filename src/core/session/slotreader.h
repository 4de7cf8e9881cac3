#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include <QThread>

#include "core/sensors/sensorinfo.h"
#include "senslink/senslink.h"

class CMeasurementSession;

// In its own namespace while the window's older reader of the same name is still built beside it.
namespace session {

// The measurement thread of one sensor slot: reads the library's averaged readings, converts them
// and hands every one to the measurement session that started it (never to a window).
//
// Hand-over design. A blocking queued call would deadlock as soon as the session's thread waits
// for this thread (shutdown) while the thread waits for the session's thread. So a step is posted
// as a queued call that owns copies of the values it carries, and the thread waits on a semaphore
// in short slices, giving up as soon as it is abandoned. Abandon() (session's thread) therefore
// always unblocks the thread within one slice, and a step still queued when the thread was
// abandoned is skipped when it comes up: nothing it would carry reaches anyone after the thread was
// let go, and the session may wait for the thread without processing events. Readings are posted
// in the order they were read, so they arrive in that order.
class TViewThread final : public QThread {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TViewThread)

public:
    // What the conversion works with: the slot's sensor record and the negative-power option.
    struct SConversion {
        SSensorInfo sensor;
        bool negativePower = true;
    };

    // The sensor record is copied: the conversion on this thread never reads a record the session
    // releases meanwhile (ports lost).
    TViewThread(CMeasurementSession& session, int slot, std::int32_t handle, const SSensorInfo& sensor,
                bool negativePower);
    ~TViewThread() override;

    // Session's thread: the record and option the next reading is converted with (a zero set or an
    // option changed while measuring). The reading being converted keeps the old ones; the thread
    // takes the new pair whole between two readings, so it never sees half of a record.
    void ReplaceConversion(const SSensorInfo& sensor, bool negativePower);
    // What the last reading was converted with.
    SConversion conversion() const;

    int slot() const { return m_slot; }
    // Unique over the program's run.
    std::uint64_t serial() const { return m_serial; }

    // Session's thread: no step of this thread runs any more; the thread ends after the library
    // call it is in (closing the port makes that return at once).
    void Abandon();
    bool isAbandoned() const { return m_abandoned->load(); }

protected:
    void run() override;

private:
    void work();
    // 1 a reading was handed over, 0 none came (or it came during a stop), -1 the port is closed.
    int ReadSlot();
    // Runs the step on the session's thread and waits for it; false when abandoned.
    bool handOver(std::function<void(CMeasurementSession&)> step);
    // Posts a step that only carries a reading; waits only when too many are still queued.
    bool show(std::function<void(CMeasurementSession&)> step);
    // Taking the pending pair, between two readings (this thread).
    void takeReplacement();
    bool measuring() const;

    CMeasurementSession& m_session;
    const int m_slot;
    const std::uint64_t m_serial;
    const std::int32_t m_handle;

    // Written and read on this thread only, but for conversion() which locks.
    SConversion m_conversion;
    mutable std::mutex m_lock; // guards m_pending and the writes of m_conversion
    std::optional<SConversion> m_pending;
    std::atomic<bool> m_hasPending{false};
    SReadItem m_item{};
    std::shared_ptr<std::atomic<bool>> m_abandoned = std::make_shared<std::atomic<bool>>(false);
    // Reading steps posted and not yet run.
    std::shared_ptr<std::atomic<int>> m_queuedShows = std::make_shared<std::atomic<int>>(0);
};

} // namespace session
