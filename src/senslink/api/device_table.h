#pragma once

#include <cstdint>
#include <string>

namespace senslink {

// Port number -> device name. Windows: COMn. Elsewhere: what the program set, else MOMENTRIX_PORTn
// (n = 1..255, read once at first use), else the built-in default.
std::string DeviceOfPort(std::int32_t port);
// What DeviceOfPort gives when the program has set nothing for the port.
std::string DefaultDeviceOfPort(std::int32_t port);
void SetDeviceOfPort(std::int32_t port, const char* device);

constexpr std::int32_t kMaxPortNumber = 255;

} // namespace senslink
