/*
 * Drives lost slots through a small state machine on one shared timer. Begin() arms a slot, and
 * each tick moves every active slot one step: wait until the next try is due, open the port, then
 * poll for the sensor's ID. A matching ID passes the open handle to the session, while a different
 * one closes the port and reports a link failure. The timer runs only while an attempt is active.
 */
#include "core/session/slotreconnect.h"

#include "core/measurement/sensorwait.h"
#include "core/platform/tickcount.h"
#include "core/platform/trace.h"
#include "core/session/measurementsession.h"
#include "senslink/senslink.h"

namespace session {

namespace {

// The ID is looked for this often during an attempt; the library answers from memory.
constexpr int kStepMs = 50;

} // namespace

CSlotReconnector::CSlotReconnector(CMeasurementSession& session) : QObject(&session), m_session(session) {
    m_timer.setObjectName(QStringLiteral("Timer_Reconnect"));
    m_timer.setInterval(kStepMs);
    connect(&m_timer, &QTimer::timeout, this, &CSlotReconnector::step);
}

CSlotReconnector::~CSlotReconnector() {
    Cancel();
}

void CSlotReconnector::Begin(int slot, std::int32_t sensorId) {
    if (slot < 0 || slot >= kSlotCount || m_attempts[static_cast<std::size_t>(slot)].active)
        return;
    m_attempts[static_cast<std::size_t>(slot)] = {true, sensorId, -1, 0};
    // The first try waits a full retry interval too, so the port is not reopened straight after
    // its loss.
    m_nextTry[static_cast<std::size_t>(slot)] = GetTickCount() + CMeasurementSession::kReconnectRetryMs;
    Trace(QStringLiteral("Переподключение слота ") + QString::number(slot));
    m_timer.start();
}

void CSlotReconnector::Cancel() {
    for (Attempt& attempt : m_attempts) {
        // Only a slot in its ID wait holds a port; one still waiting for its next try has -1 here.
        if (attempt.handle >= 0)
            _ClosePort(attempt.handle);
        attempt = {};
    }
    m_timer.stop();
}

bool CSlotReconnector::IsActive(int slot) const {
    return slot >= 0 && slot < kSlotCount && m_attempts[static_cast<std::size_t>(slot)].active;
}

bool CSlotReconnector::IsAnyActive() const {
    for (const Attempt& attempt : m_attempts)
        if (attempt.active)
            return true;
    return false;
}

void CSlotReconnector::step() {
    if (!m_session.measuring()) {
        Cancel();
        return;
    }
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (m_attempts[static_cast<std::size_t>(slot)].active)
            stepSlot(slot, m_attempts[static_cast<std::size_t>(slot)]);
    if (!IsAnyActive())
        m_timer.stop();
}

void CSlotReconnector::stepSlot(int slot, Attempt& attempt) {
    const std::uint32_t now = GetTickCount();
    std::uint32_t& nextTry = m_nextTry[static_cast<std::size_t>(slot)];
    if (attempt.handle < 0) {
        // The signed difference survives the wrap of the tick count.
        if (static_cast<std::int32_t>(now - nextTry) < 0)
            return;
        // Set before the open, so a try that yields a negative handle waits out the interval
        // instead of repeating on the next tick.
        nextTry = now + CMeasurementSession::kReconnectRetryMs;
        attempt.handle = _OpenPort(m_session.slotPort(slot), &m_session);
        attempt.openedAt = now;
        return;
    }
    const std::int32_t id = _GetSensorID(attempt.handle);
    if (id <= 0) {
        // Unsigned subtraction stays right over the wrap: opened at 4294967290, a tick at 10 gives
        // 16 ms.
        if (now - attempt.openedAt > kSensorIdTimeoutMs) {
            _ClosePort(attempt.handle);
            attempt.handle = -1;
            nextTry = now + CMeasurementSession::kReconnectRetryMs;
        }
        return;
    }
    const std::int32_t handle = attempt.handle;
    const std::int32_t expected = attempt.sensorId;
    // Cleared before the session is called: a Cancel() reached from there finds no handle in this
    // slot and cannot close the port just handed over.
    attempt = {};
    if (id == expected) {
        Trace(QStringLiteral("Связь восстановлена, слот ") + QString::number(slot));
        m_session.resumeSlot(slot, handle);
        return;
    }
    // Another sensor on the port: its readings do not belong to this experiment.
    _ClosePort(handle);
    Trace(QStringLiteral("Другой датчик на порту: ID ") + QString::number(id));
    emit m_session.otherSensorAnswered(slot, id);
    m_session.stopAfterLinkFailure(slot, CMeasurementSession::LinkLoss::NoReading);
}

} // namespace session
