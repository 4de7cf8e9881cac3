/*
 * Keeps the process-wide table of open ports, guarded by one mutex. Opening resolves the port
 * number to a device, opens the serial line, starts the port and files it under a new handle, by
 * which later calls find it. Closing removes the entry under the lock and shuts the port down
 * after releasing it.
 */
#include "senslink/api/registry.h"

#include "senslink/api/device_table.h"
#include "senslink/api/post.h"
#include "senslink/wire/frames.h"

#include <map>
#include <mutex>
#include <vector>

namespace senslink {
namespace {

struct SEntry {
    std::int32_t portNumber;
    std::shared_ptr<CSensorPort> port;
};

std::mutex g_mutex;
std::map<std::int32_t, SEntry> g_ports;
std::int32_t g_nextHandle = 0;

} // namespace

CRegistry& CRegistry::instance() {
    static CRegistry registry;
    return registry;
}

std::int32_t CRegistry::open(std::int32_t portNumber, void* target) {
    const std::string device = DeviceOfPort(portNumber);
    if (device.empty())
        return -1;
    std::lock_guard lock(g_mutex);
    for (const auto& [handle, entry] : g_ports)
        if (entry.portNumber == portNumber)
            return -1; // one opener per port, as with a COM port
    int error = 0;
    auto transport = OpenSerialTransport(device, wire::kLineBaud, error);
    if (!transport)
        return -1;
    const std::int32_t handle = g_nextHandle;
    // Reached only once the line is open, so failed attempts use up no handle. Handles stay within
    // 0..INT32_MAX, which keeps -1 free to mean failure.
    g_nextHandle = g_nextHandle == INT32_MAX ? 0 : g_nextHandle + 1;
    auto port = std::make_shared<CSensorPort>(
        handle, std::move(transport),
        [target](std::uint32_t message, std::int32_t wParam, std::int32_t lParam) {
            PostToProgram(target, message, wParam, lParam);
        });
    port->start();
    g_ports[handle] = {portNumber, port};
    return handle;
}

// The returned shared pointer keeps the port object alive for the caller even if another thread
// closes the handle meanwhile.
std::shared_ptr<CSensorPort> CRegistry::find(std::int32_t handle) {
    if (handle < 0)
        return nullptr;
    std::lock_guard lock(g_mutex);
    const auto it = g_ports.find(handle);
    return it == g_ports.end() ? nullptr : it->second.port;
}

bool CRegistry::close(std::int32_t handle) {
    std::shared_ptr<CSensorPort> port;
    {
        std::lock_guard lock(g_mutex);
        const auto it = g_ports.find(handle);
        if (it == g_ports.end())
            return false;
        // Taking the entry out first means a second close of the same handle finds nothing and
        // returns false.
        port = std::move(it->second.port);
        g_ports.erase(it);
    }
    port->close(); // outside the registry lock: joining the reader must not hold up other ports
    return true;
}

int CRegistry::closeAll() {
    std::vector<std::shared_ptr<CSensorPort>> ports;
    {
        std::lock_guard lock(g_mutex);
        for (auto& [handle, entry] : g_ports)
            ports.push_back(std::move(entry.port));
        g_ports.clear();
    }
    for (auto& port : ports)
        port->close();
    return static_cast<int>(ports.size());
}

} // namespace senslink
