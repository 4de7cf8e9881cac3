#include "gui/main/viewthread.h"

#include <exception>

#include <QMessageBox>
#include <QMetaObject>
#include <QSemaphore>

#include "core/language/language.h"
#include "core/platform/trace.h"
#include "core/measurement/reading.h"
#include "core/session/livereadings.h"
#include "gui/main/mainwindow.h"
#include "gui/common/messagebox.h"
#include "gui/sensors/soundalert.h"

namespace {

// How often a thread waiting for its hand-over looks whether it was let go.
constexpr int kHandOverSliceMs = 20;
// Showing steps that may wait for a busy window: at 0.2 s averaging, two steps a reading, about an
// hour and a half of readings; each holds a few copied values.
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

TViewThread::TViewThread(TfrmMain* window, int slot, std::int32_t handle, const SSensorInfo& sensor,
                         bool negativePower)
    : m_window(window), m_slot(slot), m_serial(NextSerial()),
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

bool TViewThread::handOver(std::function<void(TfrmMain&)> step) {
    const std::shared_ptr<std::atomic<bool>> abandoned = m_abandoned;
    if (abandoned->load())
        return false;
    const auto done = std::make_shared<QSemaphore>(0);
    TfrmMain* window = m_window;
    QMetaObject::invokeMethod(
        window,
        [window, abandoned, done, step = std::move(step)] {
            Release release(*done);
            if (!abandoned->load())
                step(*window);
        },
        Qt::QueuedConnection);
    while (!done->tryAcquire(1, kHandOverSliceMs))
        if (abandoned->load())
            return false;
    return !abandoned->load();
}

bool TViewThread::show(std::function<void(TfrmMain&)> step) {
    if (m_queuedShows->load() >= kMaxQueuedShows)
        return handOver(std::move(step));
    const std::shared_ptr<std::atomic<bool>> abandoned = m_abandoned;
    if (abandoned->load())
        return false;
    const std::shared_ptr<std::atomic<int>> queued = m_queuedShows;
    queued->fetch_add(1);
    TfrmMain* window = m_window;
    QMetaObject::invokeMethod(
        window,
        [window, abandoned, queued, step = std::move(step)] {
            queued->fetch_sub(1);
            if (!abandoned->load())
                step(*window);
        },
        Qt::QueuedConnection);
    return true;
}

void TViewThread::run() {
    try {
        work();
    } catch (const std::exception&) {
        // The box belongs to the main window the thread works for, so it comes up in front of it.
        TfrmMain* window = m_window;
        QMetaObject::invokeMethod(
            window,
            [window] {
                ShowMessage(window, LookupMessage(QStringLiteral("msg_ThreadException"),
                                                  QStringLiteral("Программное прерывание в потоке ViewThread")),
                            window->windowTitle(), QMessageBox::Critical);
            },
            Qt::QueuedConnection);
    }
}

void TViewThread::work() {
    // Measuring was set by the start before this thread was created: set here, a stop that came
    // between the creation and the first run of the thread would be undone.
    const auto measuring = [this] { return m_window->Measuring.load() && !isAbandoned(); };
    const auto silence = [this] {
        if (!isAbandoned() && m_window->SoundAlert)
            m_window->SoundAlert->Reset();
    };
    bool first = true;
    while (measuring()) {
        if (!measuring()) {
            silence();
            return;
        }
        const int r = ReadSlot();
        if (r == -1) {
            Trace(QStringLiteral("-------------Завершение потока ViewThread"));
            return;
        }
        if (r == 0 && !first && measuring()) {
            Trace(QStringLiteral("---------------Завершение по сбою"));
            LinkError = true;
            FailedSlot = m_slot;
            const int failed = FailedSlot;
            // One step: the stop (or, with reconnecting on, the closing of this slot's port) lets
            // the window process its events, and a ports-lost message handled there lets this
            // thread go and shows no warning of its own. Shown in the same step, the warning
            // comes exactly once.
            handOver([failed](TfrmMain& window) { window.LinkFailed(failed); });
            return;
        }
        if (r == 0) {
            Trace(QStringLiteral("---------------Сбой 1-го чтения"));
        } else {
            first = false;
            ChartTime = Time;
            ChartSlot = m_slot;
            const int slot = ChartSlot;
            const double time = ChartTime;
            const float torque = Torque, power = Power, speed = Speed;
            show([=](TfrmMain& window) { window.AddPoints(slot, time, torque, power, speed); });
        }
        show([](TfrmMain& window) { window.FollowChart(); });
    }
    silence();
    handOver([](TfrmMain& window) { window.ShowMeasurementEnded(); });
}

int TViewThread::ReadSlot() {
    m_status = 0;
    const std::int32_t r = _ReadItem(m_handle, &m_item, &m_status);
    // A reading that arrives during a stop is dropped.
    if (!m_window->Measuring.load() || isAbandoned())
        return 0;
    if (r == -1)
        return -1;
    if (r == 0)
        return 0;
    takeReplacement();
    // The same conversion the headless recorder uses, so both write the same values.
    const SReading converted = ConvertReading(m_item, m_conversion.sensor, m_conversion.negativePower);
    Temperature = converted.Temperature;
    RawTorque = converted.RawTorque;
    Speed = converted.Speed;
    Torque = converted.Torque;
    Time = converted.Time;
    Power = converted.Power;
    Slot = m_slot;
    const SLiveReading reading{Slot, Time, RawTorque, Speed, Temperature, Torque, Power};
    emit m_window->liveReadings().readingMeasured(reading);
    show([reading](TfrmMain& window) { window.ShowReading(reading); });
    return 1;
}
