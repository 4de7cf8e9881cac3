/*
 * Monitors several sensor ports at once and returns the exit status. Control runs through fixed
 * phases: open the ports, hand the open ones to one stopper, wait for the IDs, settle each sensor
 * record, print the headings, configure the links, then read and print one row per pass. The
 * phases share the bench vector, where a slot keeps its index for the whole run. A negative handle
 * takes a slot out of every later phase, while a lost slot keeps its columns. The stopper has to
 * exist before the ID wait, because a stop may end that wait too.
 */
#include "monitorslots.h"

#include "runstop.h"

#include "core/calculations/derivedchannels.h"
#include "core/sensors/conversions.h"
#include "core/sensors/sensorparams.h"
#include "core/settings/benchslots.h"
#include "core/settings/settings.h"
#include "senslink/senslink.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kIdWait = std::chrono::milliseconds(8000);

struct SOpenSlot {
    int port = 0;
    std::string device;
    std::int32_t handle = -1;
    std::int32_t id = 0;
    SSensorInfo sensor;
    // Set when a read fails and not cleared again: the slot is no longer read, but its handle
    // stays, so later rows keep its columns as dashes.
    bool lost = false;
    // Carries the reading from the read loop to the print loop of the same pass.
    SReadItem item{};
};

// Only reports the loss; the reading loop finds it out by itself from the result of _ReadItem.
void OnMessage(void*, uint32_t message, int32_t wParam, int32_t lParam) {
    if (message == SENSLINK_MSG_PORT_LOST)
        std::fprintf(stderr, "port lost (handle %d, error %d)\n", wParam, lParam);
}

// The dash is padded to 10 characters, so the formats passed in need a width of 10 to keep the
// columns aligned.
void printBlankOr(COutputLine& out, const std::optional<double>& value, const char* format) {
    if (value)
        out.print(format, *value);
    else
        out.print(" %10s", "-");
}

} // namespace

int RunMonitorSlots(const std::vector<SMonitorSlot>& given, double seconds, double average, int filter) {
    SenslinkSetPostFunction(OnMessage);
    std::vector<SOpenSlot> bench(given.size());
    int result = 0;
    for (std::size_t s = 0; s < given.size(); ++s) {
        SOpenSlot& slot = bench[s];
        slot.port = given[s].port;
        // _OpenPort gets just the port number and a null below, so a given device has to be set
        // beforehand.
        if (given[s].device)
            SenslinkSetPortDevice(slot.port, given[s].device);
        char path[256];
        SenslinkGetPortDevice(slot.port, path, sizeof path);
        slot.device = path;
        slot.handle = _OpenPort(slot.port, nullptr);
        // A port that fails to open sets the exit status but does not end the run; the remaining
        // ones are still tried.
        if (slot.handle < 0) {
            std::fprintf(stderr, "cannot open port %d (%s)\n", slot.port, path);
            result = 1;
        }
    }
    // One stopper for the run: its first open port, the others closed with it.
    std::optional<CRunStopper> stopper;
    for (const SOpenSlot& slot : bench) {
        if (slot.handle < 0)
            continue;
        if (!stopper)
            stopper.emplace(slot.handle);
        else
            stopper->alsoClose(slot.handle);
    }
    if (!stopper)
        return 1;
    // Every sensor its own wait; they run side by side, so the whole wait is that of one.
    const auto waitStart = Clock::now();
    for (;;) {
        bool waiting = false;
        // The condition also fetches the ID: a slot that has answered is not asked again, and zero
        // or less counts as no answer yet. The loop does not break at the first silent slot, so
        // one slow sensor does not hold up the polling of the others.
        for (SOpenSlot& slot : bench)
            if (slot.handle >= 0 && slot.id <= 0 && (slot.id = _GetSensorID(slot.handle)) <= 0)
                waiting = true;
        if (!waiting || stopper->stopped() || Clock::now() - waitStart >= kIdWait)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (stopper->stopped()) {
        _CloseAllPorts();
        return 1;
    }
    COutputLine out;
    int open = 0;
    for (std::size_t s = 0; s < bench.size(); ++s) {
        SOpenSlot& slot = bench[s];
        if (slot.handle < 0)
            continue;
        // Setting the handle to -1 after the close is what makes the later loops skip this slot.
        if (slot.id <= 0) {
            std::fprintf(stderr, "no answer from the sensor on port %d (%s)\n", slot.port,
                         slot.device.c_str());
            _ClosePort(slot.handle);
            slot.handle = -1;
            result = 1;
            continue;
        }
        // An unknown ID does not end the run. The record affects only the derived columns, since
        // the torque column prints the raw value.
        if (!CSensorParams().Lookup(slot.id, slot.sensor))
            CSensorParams::SetDefaults(slot.sensor);
        out.print("Slot %zu: port %d (%s), ID: %d\n", s + 1, slot.port, slot.device.c_str(), slot.id);
        ++open;
    }
    if (open == 0) {
        _CloseAllPorts();
        return 1;
    }
    const SSlotPair pair = ReadDerivedPair();
    // The indexes are compared with the bench size before they are used: with two slots, an output
    // index of 2 fails here and the derived columns are left out.
    const bool derived = pair.input < static_cast<int>(bench.size()) &&
                         pair.output < static_cast<int>(bench.size()) && bench[pair.input].handle >= 0 &&
                         bench[pair.output].handle >= 0;
    const bool stopAll = ReadStopAllOnLoss();
    const bool negativePower = ReadNegativePower();
    const SDerivedLimits limits = derived ? LimitsFor(&bench[pair.input].sensor) : SDerivedLimits{};

    for (std::size_t s = 0; s < bench.size(); ++s) {
        if (bench[s].handle < 0)
            continue;
        // Headings carry the slot's own number, so if slot 1 is closed the first group ends in _2.
        const std::string n = std::to_string(s + 1);
        out.print("%s%10s %12s %10s %8s", s == 0 ? "" : " ", ("time_s_" + n).c_str(),
                  ("raw_torque_" + n).c_str(), ("speed_rpm_" + n).c_str(), ("temp_C_" + n).c_str());
    }
    if (derived)
        out.print(" %10s %10s", "eta_pct", "ratio");
    out.print("\n");

    // Steady-clock milliseconds cut to 32 bits, so the value wraps about every 49.7 days.
    const auto tick = static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
    // One start for every slot: each slot's own sample clock counts from the same instant.
    for (const SOpenSlot& slot : bench) {
        if (slot.handle < 0)
            continue;
        _SetFilter(slot.handle, filter);
        _SetTimeAverage(slot.handle, average, 1);
        _SetPeriodFreq(slot.handle, 0.5f);
        _SetStartTime(slot.handle, tick);
        _ClearBuffer(slot.handle);
    }
    // Passed on only now, so the time limit plays no part in opening the ports or waiting for IDs.
    stopper->limitTo(seconds);
    bool running = true;
    while (running && !stopper->stopped()) {
        for (SOpenSlot& slot : bench) {
            if (slot.handle < 0 || slot.lost)
                continue;
            uint8_t flag = 0;
            const int32_t r = _ReadItem(slot.handle, &slot.item, &flag);
            // Checked before r: a stop closes the ports, and a read that fails for that reason
            // must not be reported as a lost link.
            if (stopper->stopped()) {
                running = false;
                break;
            }
            // A time-out (0) is treated like a lost link, so a single missed reading ends the slot
            // for the rest of the run.
            if (r != 1) {
                std::fprintf(stderr, "port %d: %s\n", slot.port,
                             r == 0 ? "no reading within the time-out" : "the link was lost");
                slot.lost = true;
                result = 1;
                // With stopAll the first loss ends the run. Otherwise open counts down: from three
                // slots the first loss leaves 2, and the third reaches 0 and ends it.
                if (stopAll || --open == 0) {
                    running = false;
                    break;
                }
            }
        }
        // A pass cut short is dropped without a row, so a printed row always comes from a complete
        // pass.
        if (!running || stopper->stopped())
            break;
        bool first = true;
        for (const SOpenSlot& slot : bench) {
            if (slot.handle < 0)
                continue;
            if (slot.lost)
                out.print("%s%10s %12s %10s %8s", first ? "" : " ", "-", "-", "-", "-");
            else
                out.print("%s%10.3f %12.2f %10.1f %8.1f", first ? "" : " ", slot.item.Time,
                          slot.item.RawTorque, slot.item.Speed, slot.item.Temperature);
            first = false;
        }
        if (derived) {
            const SOpenSlot& in = bench[pair.input];
            const SOpenSlot& outSlot = bench[pair.output];
            SDerivedValues v;
            // If either side is lost, v stays as constructed; item would still hold data from an
            // earlier pass.
            if (!in.lost && !outSlot.lost) {
                const auto shaft = [negativePower](const SOpenSlot& slot) {
                    const float torque =
                        TorqueFromRaw(slot.sensor, slot.item.RawTorque, slot.item.Temperature);
                    return SShaftReading{torque, slot.item.Speed,
                                         PowerOf(slot.item.Speed, torque, negativePower)};
                };
                v = DeriveChannels(shaft(in), shaft(outSlot), limits);
            }
            printBlankOr(out, v.efficiency, " %10.3f");
            printBlankOr(out, v.speedRatio, " %10.4f");
        }
        out.print("\n");
    }
    _CloseAllPorts();
    stopper.reset();
    return result;
}
