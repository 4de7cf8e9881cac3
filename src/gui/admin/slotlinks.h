#pragma once

#include <cstdint>
#include <functional>

// What the diagnostics windows need to know of the sensor slots: each slot's library handle (-1 =
// closed) and the ID of its identified sensor (0 = none). The main window provides it.
struct SSlotLinks {
    std::function<std::int32_t(int slot)> portHandle = [](int) { return -1; };
    std::function<std::int32_t(int slot)> sensorId = [](int) { return 0; };
};
