/*
 * Resolves a port number from 1 to kMaxPortNumber to a device name in three steps: the name the
 * program set, then the environment variable, then a built-in default. The look-ups and the setter
 * share one table, take its mutex and load the environment on first use, so later changes to the
 * variables go unseen. A number out of range gives an empty name, and the setter ignores it.
 */
#include "senslink/api/device_table.h"

#include <array>
#include <cstdlib>
#include <mutex>

namespace senslink {
namespace {

struct STable {
    std::mutex mutex;
    bool loaded = false;
    // Indexed by the port number itself, hence the extra element; element 0 stays unused.
    std::array<std::string, kMaxPortNumber + 1> set;         // by the program
    std::array<std::string, kMaxPortNumber + 1> environment; // MOMENTRIX_PORTn
};

STable& TheTable() {
    static STable table;
    return table;
}

// The caller must hold table.mutex: neither the flag nor the arrays are protected here.
void LoadEnvironment(STable& table) {
    if (table.loaded)
        return;
    table.loaded = true;
    // Every number a port may have, so a voltmeter on port 50 is found as a sensor on port 1 is.
    for (int port = 1; port <= kMaxPortNumber; ++port) {
        const std::string name = "MOMENTRIX_PORT" + std::to_string(port);
        if (const char* value = std::getenv(name.c_str()); value && *value)
            table.environment[port] = value;
    }
}

std::string BuiltInDevice(std::int32_t port) {
#if defined(_WIN32)
    // The device namespace name works for every number; the plain "COMn" only up to COM9.
    return "\\\\.\\COM" + std::to_string(port);
#else
    switch (port) {
    case 1:
        return "/dev/ttyUSB0";
    case 2:
        return "/dev/ttyUSB1";
    case 3:
        return "/dev/ttyACM0";
    case 4:
        return "/dev/ttyACM1";
    default:
        // Port 5 gives /dev/ttyS4.
        return "/dev/ttyS" + std::to_string(port - 1);
    }
#endif
}

} // namespace

std::string DeviceOfPort(std::int32_t port) {
    if (port < 1 || port > kMaxPortNumber)
        return {};
    STable& table = TheTable();
    std::lock_guard lock(table.mutex);
    LoadEnvironment(table);
    if (!table.set[port].empty())
        return table.set[port];
    if (!table.environment[port].empty())
        return table.environment[port];
    return BuiltInDevice(port);
}

std::string DefaultDeviceOfPort(std::int32_t port) {
    if (port < 1 || port > kMaxPortNumber)
        return {};
    STable& table = TheTable();
    std::lock_guard lock(table.mutex);
    LoadEnvironment(table);
    if (!table.environment[port].empty())
        return table.environment[port];
    return BuiltInDevice(port);
}

void SetDeviceOfPort(std::int32_t port, const char* device) {
    if (port < 1 || port > kMaxPortNumber)
        return;
    STable& table = TheTable();
    std::lock_guard lock(table.mutex);
    LoadEnvironment(table);
    // Null or an empty string removes the program's choice, so the environment or the default
    // applies again.
    table.set[port] = device ? device : "";
}

} // namespace senslink
