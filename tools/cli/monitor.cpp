// monitor: opens a sensor port through the sensor-link library, waits for the sensor's ID as the program
// does, and prints the averaged readings, one per line.
#include "commands.h"
#include "monitorslots.h"
#include "runoptions.h"
#include "runstop.h"

#include "senslink/senslink.h"

#include <QString>

#include <atomic>
#include <cerrno>
#include <climits>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

int MonitorUsage() {
    std::fprintf(stderr,
                 "usage: momentrix-cli monitor --port N [--device PATH] [--seconds S] [--average S]\n"
                 "                             [--filter 1|2|3]\n"
                 "       momentrix-cli monitor --port N [--device PATH] --port M [--device PATH] ...\n"
                 "                             (up to four ports, one slot each)\n");
    return 2;
}

// Handed to the link library as its message callback, so the parameter list must stay as the
// library expects. Messages other than a lost port are ignored.
void OnMessage(void*, uint32_t message, int32_t wParam, int32_t lParam) {
    if (message == SENSLINK_MSG_PORT_LOST)
        std::fprintf(stderr, "port lost (handle %d, error %d)\n", wParam, lParam);
}

// A whole number or a finite real, nothing after it; false for anything else ("abc", "1x", "nan").
bool ParseInt(const char* text, int& value) {
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    // Four ways to fail: no digits ("abc"), text after the number ("1x"), beyond long, and beyond
    // int. The last matters where long has 64 bits: 3000000000 fits there but not in an int. On
    // failure value is left untouched.
    if (end == text || *end != '\0' || errno != 0 || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

} // namespace

int RunMonitor(int argc, char** argv) {
    int port = 0;
    const char* device = nullptr;
    // Every --port opens a slot; a --device belongs to the --port before it (one given before any
    // --port to the first), so one port reads as it always did.
    std::vector<SMonitorSlot> bench;
    const char* leadingDevice = nullptr;
    double seconds = 0; // 0: until interrupted
    double average = 0.5;
    int filter = 3;
    for (int i = 0; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc)
            return MonitorUsage();
        const char* value = argv[++i];
        bool ok = true;
        if (name == "--port") {
            // A fifth port is refused here, and a port already in use by a slot in the loop below.
            ok = ParseInt(value, port) && port > 0 && bench.size() < 4;
            for (const SMonitorSlot& s : bench)
                ok = ok && s.port != port;
            // Only the first slot takes the leading device. "--device A --port 1 --port 2 --device
            // B" gives port 1 device A and port 2 device B.
            if (ok)
                bench.push_back({port, bench.empty() ? leadingDevice : nullptr});
        } else if (name == "--device") {
            const char** target = bench.empty() ? &leadingDevice : &bench.back().device;
            // A slot that already has a device refuses a second one: "--device A --port 1 --device
            // B" is a usage error. The stored pointers point into argv, so nothing has to be
            // freed.
            ok = *target == nullptr;
            *target = value;
            device = value;
        } else if (name == "--seconds") {
            const std::optional<double> parsed = ParseRunSeconds(QString::fromLocal8Bit(value));
            if (!parsed)
                return MonitorUsage();
            seconds = *parsed;
        } else if (name == "--average") {
            const std::optional<double> parsed = ParseAverageSeconds(QString::fromLocal8Bit(value));
            if (!parsed)
                return MonitorUsage();
            average = *parsed;
        } else if (name == "--filter")
            ok = ParseInt(value, filter);
        else
            return MonitorUsage();
        if (!ok)
            return MonitorUsage();
    }
    // As record checks them: a port, no negative time, a positive averaging period, a filter code.
    if (port <= 0 || seconds < 0 || average <= 0 || filter < 1 || filter > 3)
        return MonitorUsage();
    // Several ports are handled elsewhere; everything below deals with exactly one.
    if (bench.size() > 1)
        return RunMonitorSlots(bench, seconds, average, filter);
    // _OpenPort gets only the port's number, so the device path must be set before it. The message
    // callback is also in place by then, to report a loss from the opening on.
    if (device)
        SenslinkSetPortDevice(port, device);
    SenslinkSetPostFunction(OnMessage);

    char path[256];
    // Read back from the library, so the error texts can name a path even when no --device was
    // given.
    SenslinkGetPortDevice(port, path, sizeof path);
    const int32_t handle = _OpenPort(port, nullptr);
    if (handle < 0) {
        std::fprintf(stderr, "cannot open port %d (%s)\n", port, path);
        return 1;
    }
    using Clock = std::chrono::steady_clock;
    // Held in an optional so that it can be destroyed by hand at the end, after _ClosePort. The
    // early returns below close the port first as well.
    std::optional<CRunStopper> stopper;
    stopper.emplace(handle);
    const auto waitStart = Clock::now();
    int32_t id = 0;
    // Asks every 20 ms for up to 8 seconds. The ID is fetched before the time is looked at, so an
    // answer on the last round still counts.
    while (!stopper->stopped() && (id = _GetSensorID(handle)) <= 0 &&
           Clock::now() - waitStart < std::chrono::milliseconds(8000))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Tested before the ID, otherwise an interrupted wait would be reported as a silent sensor.
    if (stopper->stopped()) {
        _ClosePort(handle);
        return 1;
    }
    if (id <= 0) {
        std::fprintf(stderr, "no answer from the sensor on port %d (%s)\n", port, path);
        _ClosePort(handle);
        return 1;
    }
    COutputLine out;
    out.print("ID: %d\n", id);
    out.print("%10s %12s %10s %8s\n", "time_s", "raw_torque", "speed_rpm", "temp_C");

    // The filter, the averaging and the start time are set before the buffer is cleared, so that
    // what gathered during the wait for the ID does not come before the first row.
    _SetFilter(handle, filter);
    _SetTimeAverage(handle, average, 1);
    _SetPeriodFreq(handle, 0.5f);
    // Milliseconds of the steady clock cut to 32 bits, a count that wraps after about 49.7 days.
    const auto tick = static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
    _SetStartTime(handle, tick);
    _ClearBuffer(handle);

    // The limit is set only here, so waiting for the ID does not use up the --seconds asked for.
    stopper->limitTo(seconds);
    int result = 0;
    while (!stopper->stopped()) {
        SReadItem item{};
        uint8_t flag = 0;
        const int32_t r = _ReadItem(handle, &item, &flag);
        // Leaves with status 0. Stopping is checked together with -1 and before the time-out test,
        // so a read cut short by the stop is not taken for a missing reading.
        if (r == -1 || stopper->stopped())
            break;
        if (r == 0) {
            std::fprintf(stderr, "no reading within the time-out\n");
            result = 1;
            break;
        }
        out.print("%10.3f %12.2f %10.1f %8.1f\n", item.Time, item.RawTorque, item.Speed, item.Temperature);
    }
    _ClosePort(handle);
    stopper.reset();
    return result;
}
