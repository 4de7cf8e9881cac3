// senslink.dll through its C functions, as a Windows program calls it: the messages go to a window
// handle by PostMessage. Two simulated sensors stand behind COM ports of the Wine prefix
// (scripts/test-windows): a steady one and one that goes away after a while.
#include "messagewindow.h"
#include "senslink/senslink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// An unset or empty variable gives the fallback; text that is not a number gives 0, as atoi does.
int EnvironmentNumber(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::atoi(value) : fallback;
}

// Port numbers above 9 on purpose: they need the device namespace name.
int SteadyPort() {
    return EnvironmentNumber("SENSLINK_TEST_PORT", 12);
}
int LeavingPort() {
    return EnvironmentNumber("SENSLINK_TEST_LOST_PORT", 13);
}
// Must match the sensor behind SteadyPort; the one behind LeavingPort is only checked for having
// some ID.
int ExpectedId() {
    return EnvironmentNumber("SENSLINK_TEST_ID", 12345);
}
int ExpectedRpm() {
    return EnvironmentNumber("SENSLINK_TEST_RPM", 1500);
}

// Polls every 20 ms for up to eight seconds and returns 0 if no ID came, so callers can assert on
// the result directly.
std::int32_t WaitForId(std::int32_t handle) {
    const auto deadline = std::chrono::steady_clock::now() + 8000ms;
    while (std::chrono::steady_clock::now() < deadline) {
        if (const std::int32_t id = _GetSensorID(handle); id != 0)
            return id;
        std::this_thread::sleep_for(20ms);
    }
    return 0;
}

void StartMeasuring(std::int32_t handle, double averagingSeconds) {
    _SetFilter(handle, 3);
    _SetTimeAverage(handle, averagingSeconds, 1);
    // The start time is a Windows millisecond tick, so it is taken from GetTickCount.
    _SetStartTime(handle, ::GetTickCount());
    // Emptying the queue last removes readings made under the previous settings.
    _ClearBuffer(handle);
}

// Every test opens its own port and leaves none open behind it.
class WindowsCApi : public ::testing::Test {
protected:
    // Runs even when an assertion ended the test early, and before the window member is destroyed,
    // so no port is left posting to a dead window.
    void TearDown() override { _CloseAllPorts(); }
    MessageWindow window;
};

} // namespace

// Windows opens COM10 and above only under the device namespace name, and the library uses that
// form for low numbers too. The length returned for port 3 is 8: four characters of prefix and
// COM3.
TEST(WindowsPorts, PortNumbersOpenTheDeviceNamespace) {
    char device[32];
    EXPECT_EQ(SenslinkGetPortDevice(3, device, sizeof device), 8);
    EXPECT_STREQ(device, "\\\\.\\COM3");
    SenslinkGetPortDevice(12, device, sizeof device);
    EXPECT_STREQ(device, "\\\\.\\COM12");
}

// Relies on the machine having no COM250.
TEST(WindowsPorts, AMissingPortDoesNotOpen) {
    EXPECT_EQ(_OpenPort(250, nullptr), -1);
}

TEST_F(WindowsCApi, IdentifiesTheSensorAndPostsThreadEventsToTheWindow) {
    const std::int32_t handle = _OpenPort(SteadyPort(), window.handle());
    ASSERT_GE(handle, 0) << "COM" << SteadyPort() << " does not open";
    // The refused second open must not disturb the first handle, which the next line goes on to
    // use.
    EXPECT_EQ(_OpenPort(SteadyPort(), window.handle()), -1); // one opener per port
    EXPECT_EQ(WaitForId(handle), ExpectedId());
    // Thread events carry the event code in wParam and the handle in lParam, so a window serving
    // several ports can tell them apart.
    EXPECT_TRUE(window.waitFor(
        [&](const MessageWindow::Message& m) {
            return m.message == SENSLINK_MSG_PORT_EVENT && m.wParam == SENSLINK_EVENT_THREAD_CREATED &&
                   m.lParam == handle;
        },
        5s));
    EXPECT_EQ(_ClosePort(handle), 1);
    // A second close finds nothing to close and reports 0.
    EXPECT_EQ(_ClosePort(handle), 0);
}

// The gate is changed before StartMeasuring clears the queue. Five readings of 0.2 s are then
// skipped, a full second, which leaves room for the 0.5 s gate to complete.
TEST_F(WindowsCApi, ReadsAveragedReadingsAtTheSensorsSpeed) {
    const std::int32_t handle = _OpenPort(SteadyPort(), window.handle());
    ASSERT_GE(handle, 0);
    ASSERT_EQ(WaitForId(handle), ExpectedId());
    _SetPeriodFreq(handle, 0.5f);
    StartMeasuring(handle, 0.2);
    // The first speed gate after the change has to complete before its speed is reported.
    constexpr std::size_t kSkip = 5, kWanted = kSkip + 4;
    std::vector<SReadItem> readings;
    // Calls that time out use up a try as well, so a silent sensor ends the loop after 60 calls
    // instead of hanging the test.
    for (int tries = 0; tries < 60 && readings.size() < kWanted; ++tries) {
        SReadItem item{};
        std::uint8_t flag = 0;
        const std::int32_t r = _ReadItem(handle, &item, &flag);
        ASSERT_NE(r, -1);
        if (r == 1)
            readings.push_back(item);
    }
    ASSERT_EQ(readings.size(), kWanted);
    for (std::size_t i = kSkip; i < readings.size(); ++i) {
        // Two percent of the default 1500 rpm allows 30 either way.
        EXPECT_NEAR(readings[i].Speed, ExpectedRpm(), ExpectedRpm() * 0.02) << i;
        EXPECT_GT(readings[i].Time, readings[i - 1].Time) << i;
    }
}

// Checks a two-second recording of 10472 samples by the messages the window receives, then by the
// contents of info and the buffer.
TEST_F(WindowsCApi, RecordsRawSamplesAndPostsProgressAndDone) {
    const std::int32_t handle = _OpenPort(SteadyPort(), window.handle());
    ASSERT_GE(handle, 0);
    ASSERT_GT(WaitForId(handle), 0);
    const std::int32_t count = 2 * 5236;
    std::vector<SRawSample> samples(static_cast<std::size_t>(count));
    SRecInfo info{};
    ASSERT_EQ(_StartRec(handle, samples.data(), &info, count), 1);
    EXPECT_EQ(_StartRec(handle, samples.data(), &info, count), 0); // one recording at a time
    ASSERT_TRUE(window.waitFor(SENSLINK_MSG_RECORD_DONE, 20s));
    int progress = 0;
    for (const MessageWindow::Message& m : window.received()) {
        // The handle travels in lParam for progress but in wParam for done, where lParam holds the
        // number of samples. The casts bring the window parameters back to the 32-bit signed
        // values that were posted.
        if (m.message == SENSLINK_MSG_RECORD_PROGRESS && static_cast<std::int32_t>(m.lParam) == handle)
            ++progress;
        if (m.message == SENSLINK_MSG_RECORD_DONE) {
            EXPECT_EQ(static_cast<std::int32_t>(m.wParam), handle);
            EXPECT_EQ(static_cast<std::int32_t>(m.lParam), count);
        }
    }
    EXPECT_GE(progress, 4);
    EXPECT_FLOAT_EQ(info.SampleInterval, 1.0f / 5236);
    EXPECT_GT(info.StartTime, 40000.0); // a date of this century, from the local clock
    int pulses = 0;
    for (const SRawSample& sample : samples) {
        ASSERT_LE(sample.SpeedPulse, 1);
        // Adds up the samples in which the pulse is high, not the pulses themselves; it shows only
        // that the speed signal was recorded.
        pulses += sample.SpeedPulse;
    }
    EXPECT_GT(pulses, 0);
}

TEST_F(WindowsCApi, PortErrorCountersAreReported) {
    const std::int32_t handle = _OpenPort(SteadyPort(), window.handle());
    ASSERT_GE(handle, 0);
    ASSERT_GT(WaitForId(handle), 0);
    std::int32_t counters[12];
    std::int32_t total = -1, waiting = -1;
    // Bytes of 0xff make each counter -1, so one that the call leaves unwritten fails the check
    // for being at least zero.
    std::memset(counters, 0xff, sizeof counters);
    ASSERT_EQ(_GetPortErrors(handle, counters, &total, &waiting), 1);
    std::int64_t sum = 0;
    for (int i = 0; i < 12; ++i) {
        EXPECT_GE(counters[i], 0) << i;
        // The total covers the first eleven counters; the twelfth is left out of the sum.
        if (i < 11)
            sum += counters[i];
    }
    EXPECT_EQ(total, sum);
    EXPECT_GE(waiting, 0);
    std::int32_t diagn[10];
    EXPECT_EQ(_GetDiagnInfo(handle, diagn), 1);
}

// One thread blocks in _ReadItem while another closes the port; the blocked call must return -1
// instead of sleeping on.
TEST_F(WindowsCApi, ClosingWakesAPendingReadWithMinusOne) {
    const std::int32_t handle = _OpenPort(SteadyPort(), window.handle());
    ASSERT_GE(handle, 0);
    ASSERT_GT(WaitForId(handle), 0);
    StartMeasuring(handle, 30.0); // no reading for half a minute
    // The async policy forces a separate thread. A deferred call would not start until get, and
    // the wait below would not report a time-out.
    auto pending = std::async(std::launch::async, [handle] {
        SReadItem item{};
        std::uint8_t flag = 0;
        return _ReadItem(handle, &item, &flag);
    });
    EXPECT_EQ(pending.wait_for(300ms), std::future_status::timeout); // it really waits
    EXPECT_EQ(_ClosePort(handle), 1);
    // The limit of 20 s is shorter than the averaging time of 30 s, so a finished window cannot be
    // what woke the reader.
    ASSERT_EQ(pending.wait_for(20s), std::future_status::ready);
    EXPECT_EQ(pending.get(), -1);
}

TEST_F(WindowsCApi, ASensorThatGoesAwayPostsPortLost) {
    const std::int32_t handle = _OpenPort(LeavingPort(), window.handle());
    ASSERT_GE(handle, 0) << "COM" << LeavingPort() << " does not open";
    ASSERT_GT(WaitForId(handle), 0);
    // The sensor leaves on its own schedule, so this waits up to 30 s. The ID was obtained first,
    // which shows that the line had been working.
    ASSERT_TRUE(window.waitFor(SENSLINK_MSG_PORT_LOST, 30s));
    for (const MessageWindow::Message& m : window.received()) {
        if (m.message == SENSLINK_MSG_PORT_LOST) {
            EXPECT_EQ(static_cast<std::int32_t>(m.wParam), handle);
        }
    }
    // The loss is announced twice, by a message of its own and as a port event; both must arrive.
    EXPECT_TRUE(window.waitFor(
        [](const MessageWindow::Message& m) {
            return m.message == SENSLINK_MSG_PORT_EVENT && m.wParam == SENSLINK_EVENT_PORT_LOST;
        },
        1s));
    // A lost port keeps its handle until it is closed, so this close still succeeds.
    EXPECT_EQ(_ClosePort(handle), 1);
}

TEST_F(WindowsCApi, APostFunctionTakesPrecedenceOverTheWindow) {
    // Static so that the lambda can use it without a capture; a lambda that captures does not
    // convert to a plain function pointer.
    static std::vector<std::uint32_t> posted;
    // The vector outlives the test, so a repeated run in the same process would otherwise start
    // with old messages.
    posted.clear();
    // Installed before the port opens, so that even the first thread event goes to the function.
    SenslinkSetPostFunction(
        [](void*, std::uint32_t message, std::int32_t, std::int32_t) { posted.push_back(message); });
    const std::int32_t handle = _OpenPort(SteadyPort(), window.handle());
    ASSERT_GE(handle, 0);
    ASSERT_GT(WaitForId(handle), 0);
    _ClosePort(handle);
    // The vector has no lock, so it is read only after the port is closed and the function
    // removed. Removing it also lets later tests receive their messages through the window again.
    SenslinkSetPostFunction(nullptr);
    EXPECT_FALSE(posted.empty());
    // The predicate is never true, so this waits the full 200 ms and gives a message wrongly sent
    // to the window time to show up before the check.
    window.waitFor([](const MessageWindow::Message&) { return false; }, 200ms);
    for (const MessageWindow::Message& m : window.received()) {
        EXPECT_NE(m.message, static_cast<UINT>(SENSLINK_MSG_PORT_EVENT));
    }
}
