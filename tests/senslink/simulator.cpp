/*
 * Ties the tests to the library and the simulated sensor. OpenOnSimulator installs the log's Post
 * as the library's post function, points a port at the simulator's terminal and opens it with the
 * log as target. What the library posts then collects in the log under a mutex, and waiting tests
 * are woken to search it. After opening, a test usually waits for the ID, sets up the measurement
 * and then reads, in that order.
 */
#include "simulator.h"

#include "support/temphome.h"

#include <thread>

void MessageLog::Post(void* target, std::uint32_t message, std::int32_t wParam, std::int32_t lParam) {
    auto* log = static_cast<MessageLog*>(target);
    // A port opened with a null target has no log, so its messages are dropped.
    if (!log)
        return;
    {
        std::lock_guard lock(log->m_mutex);
        log->m_messages.push_back({message, wParam, lParam});
    }
    log->m_arrived.notify_all();
}

// Returns a copy, so the caller can loop over it while more messages arrive.
std::vector<MessageLog::Message> MessageLog::all() {
    std::lock_guard lock(m_mutex);
    return m_messages;
}

bool MessageLog::waitFor(const std::function<bool(const Message&)>& predicate,
                         std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    // The search covers the whole log and runs before the first sleep, so a message that came
    // earlier satisfies the wait at once. The predicate runs with the mutex held and must not call
    // back into the log, which would deadlock.
    return m_arrived.wait_for(lock, timeout, [&] {
        for (const Message& m : m_messages)
            if (predicate(m))
                return true;
        return false;
    });
}

bool MessageLog::waitFor(std::uint32_t message, std::chrono::milliseconds timeout) {
    return waitFor([message](const Message& m) { return m.message == message; }, timeout);
}

bool MessageLog::waitForEvent(std::int32_t eventCode, std::chrono::milliseconds timeout) {
    return waitFor(
        [eventCode](const Message& m) {
            return m.message == SENSLINK_MSG_PORT_EVENT && m.wParam == eventCode;
        },
        timeout);
}

std::int32_t OpenOnSimulator(const Simulator& simulator, MessageLog& log, std::int32_t port) {
    if (!simulator.started())
        return -1;
    // Both settings must precede the open: the device name decides what is opened, and the post
    // function has to be in place for the first events.
    SenslinkSetPostFunction(&MessageLog::Post);
    SenslinkSetPortDevice(port, simulator.path().c_str());
    return _OpenPort(port, &log);
}

std::int32_t WaitForId(std::int32_t handle, std::chrono::milliseconds wait) {
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < wait) {
        if (const std::int32_t id = _GetSensorID(handle); id > 0)
            return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

void StartMeasuring(std::int32_t handle, double averagingSeconds, std::int32_t filter) {
    _SetFilter(handle, filter);
    _SetTimeAverage(handle, averagingSeconds, 1);
    const auto tick = static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                     std::chrono::steady_clock::now().time_since_epoch())
                                                     .count());
    _SetStartTime(handle, tick);
    // Comes last so that readings made under the earlier settings do not stay in the queue.
    _ClearBuffer(handle);
}

std::vector<SReadItem> ReadReadings(std::int32_t handle, int n) {
    std::vector<SReadItem> readings;
    readings.reserve(static_cast<std::size_t>(n));
    int misses = 0; // a loaded machine may keep the reader from its reading now and then
    while (static_cast<int>(readings.size()) < n) {
        SReadItem item{};
        std::uint8_t flag = 0;
        // Result 1 delivers a reading and resets the count of misses. Result -1 ends the loop at
        // once, anything else on the sixth miss in a row, so the caller must check how many
        // readings it got.
        const std::int32_t result = _ReadItem(handle, &item, &flag);
        if (result == 1) {
            readings.push_back(item);
            misses = 0;
        } else if (result == -1 || ++misses > 5) {
            break;
        }
    }
    return readings;
}
