#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include <QThread>

#include "core/sensors/sensorinfo.h"
#include "core/session/livereadings.h"
#include "senslink/senslink.h"

class TfrmMain;

// The measurement thread of one sensor slot: reads the library's averaged readings, converts them
// and hands every step that touches a window to the user-interface thread, waiting until it ran.
//
// Hand-over design. A blocking queued call would deadlock as soon as the user-interface thread
// waits for this thread (shutdown) while the thread waits for the user-interface thread. So a step
// is posted as a queued call that owns copies of the values it shows, and the thread waits on a
// semaphore in short slices, giving up as soon as it is abandoned. Abandon() (user-interface
// thread) therefore always unblocks the thread within one slice, and a step still queued when the
// thread was abandoned is skipped when it comes up: nothing it would show can reach a window after
// the thread was let go, and the window may wait for the thread without processing events.
class TViewThread final : public QThread {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TViewThread)

public:
    // The sensor record is copied: the conversion on this thread never reads a record the window
    // releases meanwhile (ports lost).
    TViewThread(TfrmMain* window, int slot, std::int32_t handle, const SSensorInfo& sensor,
                bool negativePower);

    // What the conversion works with: the slot's sensor record and the negative-power option.
    struct SConversion {
        SSensorInfo sensor;
        bool negativePower = true;
    };
    // User-interface thread: the record and option the next reading is converted with (a zero set
    // or an option changed while measuring). The reading being converted keeps the old ones; the
    // thread takes the new pair whole between two readings, so it never sees half of a record.
    void ReplaceConversion(const SSensorInfo& sensor, bool negativePower);
    // What the last reading was converted with (for the window's checks).
    SConversion conversion() const;
    ~TViewThread() override;

    int slot() const { return m_slot; }
    // Unique over the program's run.
    std::uint64_t serial() const { return m_serial; }

    // User-interface thread: no step of this thread runs any more; the thread ends after the
    // library call it is in (closing the ports makes that return at once).
    void Abandon();
    bool isAbandoned() const { return m_abandoned->load(); }

    // Fields of the reading being handed over (written by the thread).
    int Slot = 0;
    int FailedSlot = -1;
    int ChartSlot = 0;
    bool LinkError = false;
    double Time = 0;
    double ChartTime = 0;
    float RawTorque = 0;
    float Speed = 0;
    float Temperature = 0;
    float Torque = 0;
    float Power = 0;

protected:
    void run() override;

private:
    void work();
    int ReadSlot();
    // Runs the step on the user-interface thread and waits for it; false when abandoned.
    bool handOver(std::function<void(TfrmMain&)> step);
    // Posts a step that only shows a reading; waits only when too many are still queued.
    bool show(std::function<void(TfrmMain&)> step);

    TfrmMain* m_window;
    const int m_slot;
    const std::uint64_t m_serial;
    const std::int32_t m_handle;
    // Taking the pending pair, between two readings (this thread).
    void takeReplacement();

    // Written and read on this thread only, but for conversion() which locks.
    SConversion m_conversion;
    mutable std::mutex m_lock; // guards m_pending and the writes of m_conversion
    std::optional<SConversion> m_pending;
    std::atomic<bool> m_hasPending{false};
    SReadItem m_item{};
    std::uint8_t m_status = 0;
    std::shared_ptr<std::atomic<bool>> m_abandoned = std::make_shared<std::atomic<bool>>(false);
    // Showing steps posted and not yet run.
    std::shared_ptr<std::atomic<int>> m_queuedShows = std::make_shared<std::atomic<int>>(0);
};
