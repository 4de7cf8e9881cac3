#pragma once

#include <cstdint>
#include <functional>

// The sensor's answer after a port was opened: _GetSensorID is asked until it reports an ID (> 0) or
// `timeoutMs` milliseconds of the tick count have passed (unsigned difference, so a wrap of the tick
// count does not end the wait early). `pump` runs before every poll: the window processes its
// events there, a console tool may sleep a little. The ID is asked at least once. `cancelled`, when
// given, is looked at after every pump: true ends the wait at once (the window was closed).
// Returns the ID, or 0 when none came.
constexpr std::uint32_t kSensorIdTimeoutMs = 8000;

std::int32_t WaitForSensorId(std::int32_t handle, std::uint32_t timeoutMs = kSensorIdTimeoutMs,
                             const std::function<void()>& pump = {},
                             const std::function<bool()>& cancelled = {});
