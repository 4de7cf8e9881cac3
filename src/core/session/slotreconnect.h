#pragma once

#include <array>
#include <cstdint>

#include <QObject>
#include <QTimer>

class CMeasurementSession;

namespace session {

// Brings back the link of a slot whose sensor fell silent or whose port went away, while the
// measurement goes on (RECONNECT): every 2 s it opens the slot's port and waits for the sensor's ID
// as a start does; the same SensorID resumes the slot, another sensor stops the measurement as a
// lost link does without the option. Everything runs on the session's thread, between its events.
class CSlotReconnector final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CSlotReconnector)

public:
    static constexpr int kSlotCount = 4;

    explicit CSlotReconnector(CMeasurementSession& session);
    ~CSlotReconnector() override;

    // Starts bringing the slot back; its port is closed already. Nothing when it is under way.
    void Begin(int slot, std::int32_t sensorId);
    // Ends every attempt (the measurement stopped); a port opened for an attempt is closed.
    void Cancel();
    bool IsActive(int slot) const;
    bool IsAnyActive() const;

private:
    struct Attempt {
        bool active = false;
        std::int32_t sensorId = 0;
        std::int32_t handle = -1; // the port opened for the ID wait, -1 between attempts
        std::uint32_t openedAt = 0;
    };
    void step();
    void stepSlot(int slot, Attempt& attempt);

    CMeasurementSession& m_session;
    QTimer m_timer;
    std::array<Attempt, kSlotCount> m_attempts{};
    std::array<std::uint32_t, kSlotCount> m_nextTry{};
};

} // namespace session
