/*
 * Brings a slot back after its sensor link failed, while the measurement goes on. LinkFailed
 * closes the slot's port and calls Begin; one timer then drives the attempts of all slots, each
 * waiting, opening the port and polling for the sensor ID. The expected ID leads to ResumeSlot,
 * which takes over the new handle and restarts reading; another ID ends the measurement. Until
 * that handover the attempt owns the handle, and Cancel closes it.
 */
#include "gui/main/linkreconnect.h"

#include <QLabel>

#include "core/language/language.h"
#include "core/measurement/linksetup.h"
#include "core/measurement/sensorwait.h"
#include "core/platform/tickcount.h"
#include "core/platform/trace.h"
#include "core/settings/settings.h"
#include "core/chart/chartseries.h"
#include "gui/chart/chartgraph.h"
#include "core/session/experiment.h"
#include "core/session/livereadings.h"
#include "gui/main/mainwindow.h"
#include "gui/main/viewthread.h"
#include "gui/sensors/controlindic.h"
#include "senslink/senslink.h"

namespace {

// The ID is looked for this often during an attempt; the library answers from memory.
constexpr int kStepMs = 50;

} // namespace

CLinkReconnector::CLinkReconnector(TfrmMain& window) : QObject(&window), m_window(window) {
    m_timer.setObjectName(QStringLiteral("Timer_Reconnect"));
    m_timer.setInterval(kStepMs);
    connect(&m_timer, &QTimer::timeout, this, &CLinkReconnector::step);
}

CLinkReconnector::~CLinkReconnector() {
    Cancel();
}

void CLinkReconnector::Begin(int slot, std::int32_t sensorId) {
    // A second Begin for an active slot is ignored: overwriting the attempt would lose a handle it
    // may have open.
    if (slot < 0 || slot >= kSlotCount || m_attempts[static_cast<std::size_t>(slot)].active)
        return;
    m_attempts[static_cast<std::size_t>(slot)] = {true, sensorId, -1, 0};
    // The first try also waits kRetryMs; the timer only checks whether that time has come.
    m_nextTry[static_cast<std::size_t>(slot)] = GetTickCount() + kRetryMs;
    Trace(QStringLiteral("Переподключение слота ") + QString::number(slot));
    m_timer.start();
}

void CLinkReconnector::Cancel() {
    for (Attempt& attempt : m_attempts) {
        if (attempt.handle >= 0)
            _ClosePort(attempt.handle);
        // Resetting the attempt forgets the closed handle, so Cancel can run again, as it does
        // from the destructor, without closing it twice.
        attempt = {};
    }
    m_timer.stop();
}

bool CLinkReconnector::IsActive(int slot) const {
    return slot >= 0 && slot < kSlotCount && m_attempts[static_cast<std::size_t>(slot)].active;
}

bool CLinkReconnector::IsAnyActive() const {
    for (const Attempt& attempt : m_attempts)
        if (attempt.active)
            return true;
    return false;
}

void CLinkReconnector::step() {
    if (!m_window.Measuring.load()) {
        Cancel();
        return;
    }
    // A step can end the measurement and thereby clear the attempts, so the active flag is read
    // afresh for each slot.
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (m_attempts[static_cast<std::size_t>(slot)].active)
            stepSlot(slot, m_attempts[static_cast<std::size_t>(slot)]);
    if (!IsAnyActive())
        m_timer.stop();
}

void CLinkReconnector::stepSlot(int slot, Attempt& attempt) {
    const std::uint32_t now = GetTickCount();
    std::uint32_t& nextTry = m_nextTry[static_cast<std::size_t>(slot)];
    // No handle means waiting for the next try. With nextTry at 0xFFFFFFF0 and now at 0x10 the
    // difference is 32, so the try is due although now is the smaller number.
    if (attempt.handle < 0) {
        // The signed difference survives the wrap of the tick count.
        if (static_cast<std::int32_t>(now - nextTry) < 0)
            return;
        nextTry = now + kRetryMs;
        // A negative result leaves the attempt in the waiting phase, and the next try follows
        // after kRetryMs.
        attempt.handle = _OpenPort(GetSlotPort(slot), &m_window);
        attempt.openedAt = now;
        return;
    }
    const std::int32_t id = _GetSensorID(attempt.handle);
    if (id <= 0) {
        // The port opened but no sensor has named itself in time: it is closed and opened anew
        // after another kRetryMs.
        if (now - attempt.openedAt > kSensorIdTimeoutMs) {
            _ClosePort(attempt.handle);
            attempt.handle = -1;
            nextTry = now + kRetryMs;
        }
        return;
    }
    const std::int32_t handle = attempt.handle;
    const std::int32_t expected = attempt.sensorId;
    // Cleared before the handle is passed on, so a Cancel during the calls below cannot close a
    // port the attempt no longer owns.
    attempt = {};
    if (id == expected) {
        Trace(QStringLiteral("Связь восстановлена, слот ") + QString::number(slot));
        m_window.ResumeSlot(slot, handle);
        return;
    }
    // Another sensor on the port: its readings do not belong to this experiment.
    _ClosePort(handle);
    Trace(QStringLiteral("Другой датчик на порту: ID ") + QString::number(id));
    m_window.StopAfterLinkFailure(slot);
}

void TfrmMain::LinkFailed(int slot) {
    if (!Measuring.load())
        return;
    // The range test must precede the SlotSensors lookup. A slot without a sensor has no ID to
    // recognise on return, so it cannot be reconnected.
    if (!ReadReconnect() || slot < 0 || slot >= kSlotCount || !SlotSensors[slot]) {
        StopAfterLinkFailure(slot);
        return;
    }
    if (!m_reconnector) {
        m_reconnector = new CLinkReconnector(*this);
        connect(m_liveReadings, &CLiveReadings::measuringChanged, m_reconnector, [this](bool on) {
            if (!on)
                m_reconnector->Cancel();
        });
    }
    // Further failure reports for a slot already being reconnected change nothing; its old port is
    // closed.
    if (m_reconnector->IsActive(slot))
        return;
    ShowLinkFailure(slot);
    // The slot's thread ends by itself once its port is closed; what it read before is shown.
    ViewThreads[slot] = nullptr;
    _ClosePort(PortHandles[slot]);
    PortHandles[slot] = -1;
    m_experiment->breakSlotLines(slot);
    m_reconnector->Begin(slot, SlotSensors[slot]->SensorID);
}

void TfrmMain::StopAfterLinkFailure(int slot) {
    StopMeasurement(false);
    ShowLinkFailure(slot);
}

void TfrmMain::ResumeSlot(int slot, std::int32_t handle) {
    // The handle belongs to this method from the call on, so a refusal has to close it.
    if (slot < 0 || slot >= kSlotCount || !SlotSensors[slot] || !Measuring.load()) {
        _ClosePort(handle);
        return;
    }
    PortHandles[slot] = handle;
    // The start tick of the experiment: the readings go on in its time base.
    ConfigureLink(handle, LinkOptionsFrom(ProgramOptions()), *SlotSensors[slot], m_experiment->startTick());
    title_ConnectError->hide();
    if (SlotIndicators[slot])
        SlotIndicators[slot]->ShowError(false);
    // Comes last: the slot's handle and the link settings must be in place before the thread
    // starts.
    StartViewThread(slot);
}

bool TfrmMain::IsReconnecting() const {
    return m_reconnector && m_reconnector->IsAnyActive();
}
