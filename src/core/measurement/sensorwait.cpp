/*
 * Polls the link library in a loop on the calling thread until an ID, a cancellation or the
 * time-out ends it.
 */
#include "core/measurement/sensorwait.h"

#include "core/platform/tickcount.h"
#include "senslink/senslink.h"

std::int32_t WaitForSensorId(std::int32_t handle, std::uint32_t timeoutMs, const std::function<void()>& pump,
                             const std::function<bool()>& cancelled) {
    const std::uint32_t start = GetTickCount();
    // At least one poll, however short the time-out.
    do {
        if (pump)
            pump();
        // Tested between pump and poll, so a close handled in pump ends the wait before the handle
        // is used again.
        if (cancelled && cancelled())
            return 0;
        const std::int32_t id = _GetSensorID(handle);
        if (id > 0)
            return id;
    } while (static_cast<std::uint32_t>(GetTickCount() - start) <= timeoutMs);
    return 0;
}
