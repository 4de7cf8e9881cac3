// The C entry points: argument checks and handle look-up, nothing else. A handle that is -1, closed or
// unknown makes a call do nothing (and report failure where the result means something).
#include "senslink/senslink.h"

#include "senslink/api/device_table.h"
#include "senslink/api/post.h"
#include "senslink/api/registry.h"

#include <algorithm>
#include <cstring>

using senslink::CRegistry;

namespace {

// Runs an operation on the port of a handle; 0 when the handle names no open port, else 1.
template <class Operation>
int32_t WithPort(int32_t handle, Operation operation) {
    // Holding the shared pointer for the whole call keeps the port object alive while the
    // operation runs, even if another thread closes the handle.
    const auto port = CRegistry::instance().find(handle);
    if (!port)
        return 0;
    operation(*port);
    return 1;
}

} // namespace

extern "C" {

void SenslinkSetPostFunction(SenslinkPostFunction post) {
    senslink::SetPostFunction(post);
}

void SenslinkSetPortDevice(int32_t port, const char* device) {
    senslink::SetDeviceOfPort(port, device);
}

namespace {
// Copies as much of the name as fits, always terminated, and returns the full length without the
// terminator. With size 5, "/dev/ttyUSB0" leaves "/dev" in buf and returns 12, so a result of size
// or more means the name was cut. A null buf or a size of 0 only asks for the length.
int32_t CopyDeviceName(const std::string& device, char* buf, int32_t size) {
    if (buf && size > 0) {
        const std::size_t n = std::min<std::size_t>(device.size(), static_cast<std::size_t>(size - 1));
        std::memcpy(buf, device.data(), n);
        buf[n] = 0;
    }
    return static_cast<int32_t>(device.size());
}
} // namespace

int32_t SenslinkGetPortDevice(int32_t port, char* buf, int32_t size) {
    return CopyDeviceName(senslink::DeviceOfPort(port), buf, size);
}

int32_t SenslinkGetDefaultPortDevice(int32_t port, char* buf, int32_t size) {
    return CopyDeviceName(senslink::DefaultDeviceOfPort(port), buf, size);
}

int32_t _OpenPort(int32_t comPort, void* target) {
    return CRegistry::instance().open(comPort, target);
}

int32_t _GetSensorID(int32_t handle) {
    const auto port = CRegistry::instance().find(handle);
    return port ? port->sensorId() : 0;
}

// The result 1 says only that the handle was open; what setFilter makes of the code is not
// reported. The other setters below work the same way.
int32_t _SetFilter(int32_t handle, int32_t filterCode) {
    return WithPort(handle, [&](auto& port) { port.setFilter(filterCode); });
}

int32_t _SetTimeAverage(int32_t handle, double averagingSeconds, int32_t temperatureSeconds) {
    return WithPort(handle, [&](auto& port) { port.setAveraging(averagingSeconds, temperatureSeconds); });
}

int32_t _SetPeriodFreq(int32_t handle, float speedMeasureTime) {
    return WithPort(handle, [&](auto& port) { port.setSpeedGate(speedMeasureTime); });
}

int32_t _SetStartTime(int32_t handle, uint32_t startTick) {
    return WithPort(handle, [&](auto& port) { port.setStartTime(startTick); });
}

int32_t _ClearBuffer(int32_t handle) {
    return WithPort(handle, [&](auto& port) { port.clearBuffer(); });
}

int32_t _ClosePort(int32_t handle) {
    if (handle < 0)
        return 0;
    return CRegistry::instance().close(handle) ? 1 : 0;
}

int32_t _CloseAllPorts(void) {
    return CRegistry::instance().closeAll();
}

int32_t _ReadItem(int32_t handle, SReadItem* item, uint8_t* flag) {
    const auto port = CRegistry::instance().find(handle);
    if (!port || !item)
        return -1;
    // Read into a local first, so the caller's item keeps its old contents unless a reading was
    // really delivered.
    SReadItem reading{};
    const int32_t result = port->readItem(reading);
    if (result == 1)
        *item = reading;
    // The flag is optional and is 1 only together with a new reading. The early return above
    // leaves it untouched.
    if (flag)
        *flag = result == 1 ? 1 : 0;
    return result;
}

int32_t SenslinkReadItemWithLoss(int32_t handle, SReadItem* item, uint32_t* missingSamples) {
    const auto port = CRegistry::instance().find(handle);
    if (!port || !item)
        return -1;
    SReadItem reading{};
    std::uint32_t missing = 0;
    const int32_t result = port->readItem(reading, &missing);
    if (result == 1)
        *item = reading;
    // Without a new reading the count is set to 0, so a value from an earlier call cannot be taken
    // for this one. As in _ReadItem, the early return writes nothing.
    if (missingSamples)
        *missingSamples = result == 1 ? missing : 0;
    return result;
}

int32_t SenslinkGetSampleCounts(int32_t handle, uint64_t* received, uint64_t* lost) {
    const auto port = CRegistry::instance().find(handle);
    // Both outputs are required: if either is null, neither is written.
    if (!port || !received || !lost)
        return 0;
    const auto counts = port->sampleCounts();
    *received = counts.received;
    *lost = counts.lost;
    return 1;
}

int32_t _StartRec(int32_t handle, SRawSample* buffer, SRecInfo* info, int32_t count) {
    const auto port = CRegistry::instance().find(handle);
    if (!port)
        return 0;
    // Buffer, info and count go on unchecked; 0 covers both an unknown handle and a recording that
    // startRecording turned down.
    return port->startRecording(buffer, info, count) ? 1 : 0;
}

int32_t _GetDiagnInfo(int32_t handle, int32_t* counters) {
    const auto port = CRegistry::instance().find(handle);
    if (!port || !counters)
        return 0;
    const auto d = port->diagnostics();
    // The caller's array must have room for every element of d.values; no size is passed in, so
    // none can be checked.
    std::copy(d.values.begin(), d.values.end(), counters);
    return 1;
}

int32_t _GetPortErrors(int32_t handle, int32_t* counters, int32_t* total, int32_t* waiting) {
    const auto port = CRegistry::instance().find(handle);
    if (!port || !counters || !total || !waiting)
        return 0;
    const auto r = port->portErrors();
    // The same holds here: counters must be large enough for all of r.counters.
    std::copy(r.counters.begin(), r.counters.end(), counters);
    *total = r.total;
    *waiting = r.waiting;
    return 1;
}

} // extern "C"
