#pragma once

#include "senslink/port/sensor_port.h"

#include <cstdint>
#include <memory>

namespace senslink {

// The open ports by handle. Handles are never reused within a process, so a stale handle kept by a
// caller after _ClosePort reaches nothing.
class CRegistry final {
public:
    static CRegistry& instance();

    std::int32_t open(std::int32_t portNumber, void* target);
    // The port of a handle, or null for -1, a closed or an unknown handle.
    std::shared_ptr<CSensorPort> find(std::int32_t handle);
    bool close(std::int32_t handle);
    int closeAll();

private:
    CRegistry() = default;
};

} // namespace senslink
