#pragma once

#include "senslink/senslink.h"
#include "support/simulatedsensor.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// The simulated sensor as a child process on its own pseudo-terminal.
using Simulator = CSimulatedSensor;

// Collects what the library posts; its address is the target given to _OpenPort.
class MessageLog final {
public:
    struct Message {
        std::uint32_t message;
        std::int32_t wParam;
        std::int32_t lParam;
    };

    MessageLog() = default;
    // A test that stopped early may leave its port open; the library must not post to a dead log.
    ~MessageLog() { _CloseAllPorts(); }
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    static void Post(void* target, std::uint32_t message, std::int32_t wParam, std::int32_t lParam);

    std::vector<Message> all();
    // Waits until a message satisfies the predicate; false after the time-out.
    bool waitFor(const std::function<bool(const Message&)>& predicate, std::chrono::milliseconds timeout);
    bool waitFor(std::uint32_t message, std::chrono::milliseconds timeout);
    bool waitForEvent(std::int32_t eventCode, std::chrono::milliseconds timeout);

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<Message> m_messages;
};

// Opens port 1 on the simulator's pseudo-terminal with the log as target; -1 on failure.
std::int32_t OpenOnSimulator(const Simulator& simulator, MessageLog& log, std::int32_t port = 1);
// Polls _GetSensorID as the program does; 0 when no ID came within the wait.
std::int32_t WaitForId(std::int32_t handle, std::chrono::milliseconds wait = std::chrono::milliseconds(8000));
// Sets averaging, no filter, start time now, empties the queue.
void StartMeasuring(std::int32_t handle, double averagingSeconds, std::int32_t filter = 3);
// Reads n readings; stops early when the port has closed or several time-outs came in a row.
std::vector<SReadItem> ReadReadings(std::int32_t handle, int n);
