// The library against the simulated sensor on a real pseudo-terminal: identification and handles.
#include "simulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

using namespace std::chrono_literals;

// The close comes before both event checks. The log keeps every message, so the creation event
// posted long before still counts, and the destruction event has a second to arrive.
TEST(SensorLink, IdentifiesTheSensor) {
    Simulator sim({"--id", "4321"});
    ASSERT_TRUE(sim.started());
    MessageLog log;
    const std::int32_t handle = OpenOnSimulator(sim, log);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(WaitForId(handle), 4321);
    EXPECT_EQ(_ClosePort(handle), 1);
    EXPECT_TRUE(log.waitForEvent(SENSLINK_EVENT_THREAD_CREATED, 1s));
    EXPECT_TRUE(log.waitForEvent(SENSLINK_EVENT_THREAD_DESTROYED, 1s));
}

// The answer comes after about three seconds: the query right after opening must give 0, not
// block, and polling within WaitForId's default eight seconds must then find 777.
TEST(SensorLink, IdDelayedWithinTheWaitIsFound) {
    Simulator sim({"--id", "777", "--id-delay", "3"});
    MessageLog log;
    const std::int32_t handle = OpenOnSimulator(sim, log);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(_GetSensorID(handle), 0);
    EXPECT_EQ(WaitForId(handle), 777);
    // A zero time-out only searches what is already logged, so this adds no waiting.
    EXPECT_FALSE(log.waitForEvent(SENSLINK_EVENT_ID_TIMEOUT, 0ms));
    _ClosePort(handle);
}

// The delay of 9.5 s lies beyond the 8 s of the first poll, which must therefore end with 0. The
// second poll allows ten seconds more on the same handle, well past the moment the ID is sent, so
// 778 has to turn up without reopening the port.
TEST(SensorLink, IdDelayedPastTheWaitIsMissedAndReported) {
    Simulator sim({"--id", "778", "--id-delay", "9.5"});
    MessageLog log;
    const std::int32_t handle = OpenOnSimulator(sim, log);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(WaitForId(handle, 8000ms), 0);
    EXPECT_TRUE(log.waitForEvent(SENSLINK_EVENT_ID_TIMEOUT, 5s));
    // The sensor that finally answers is still recognised on the open port.
    EXPECT_EQ(WaitForId(handle, 10000ms), 778);
    _ClosePort(handle);
}

TEST(SensorLink, PortThatCannotOpenGivesMinusOne) {
    SenslinkSetPortDevice(7, "/nonexistent/tty");
    EXPECT_EQ(_OpenPort(7, nullptr), -1);
    SenslinkSetPortDevice(7, "/dev/null"); // exists, but is no terminal
    EXPECT_EQ(_OpenPort(7, nullptr), -1);
    // Null drops the override, so port 7 does not keep a useless device for whatever runs later in
    // this process.
    SenslinkSetPortDevice(7, nullptr);
    EXPECT_EQ(_OpenPort(0, nullptr), -1);
    EXPECT_EQ(_OpenPort(-3, nullptr), -1);
}

// While the first handle is open, a second open of port 1 fails and must leave the first one
// usable. The second success calls _OpenPort directly because the device name set by
// OpenOnSimulator still applies.
TEST(SensorLink, APortOpensOnceAtATimeAndAgainAfterClosing) {
    Simulator sim;
    MessageLog log;
    const std::int32_t first = OpenOnSimulator(sim, log);
    ASSERT_GE(first, 0);
    EXPECT_EQ(_OpenPort(1, &log), -1);
    EXPECT_EQ(_ClosePort(first), 1);
    const std::int32_t second = _OpenPort(1, &log);
    ASSERT_GE(second, 0);
    // A fresh number for each opening keeps a stale handle from reaching the port that was opened
    // after it.
    EXPECT_NE(second, first);
    EXPECT_EQ(WaitForId(second), 12345);
    // The result is the number of ports that were closed, here the second opening alone.
    EXPECT_EQ(_CloseAllPorts(), 1);
}

TEST(SensorLink, DeviceTableDefaultsAndOverrides) {
    char name[64];
    SenslinkSetPortDevice(9, nullptr);
    SenslinkGetPortDevice(9, name, sizeof name);
    // Default names count from zero while ports count from one, so port 9 is ttyS8.
    EXPECT_STREQ(name, "/dev/ttyS8");
    SenslinkSetPortDevice(9, "/dev/pts/99");
    // The result is the length without the terminator: "/dev/pts/99" has 11 characters.
    EXPECT_EQ(SenslinkGetPortDevice(9, name, sizeof name), 11);
    EXPECT_STREQ(name, "/dev/pts/99");
    // Five bytes hold four characters and the terminator, so a name that is too long is cut but
    // still ends properly.
    char small[5];
    SenslinkGetPortDevice(9, small, sizeof small);
    EXPECT_STREQ(small, "/dev");
    SenslinkSetPortDevice(9, "");
    SenslinkGetPortDevice(9, name, sizeof name);
    EXPECT_STREQ(name, "/dev/ttyS8");
}

namespace {

// Every call of the thirteen with the given handle; none may touch the buffers or report success.
void ExpectEveryCallIgnored(std::int32_t handle) {
    EXPECT_EQ(_GetSensorID(handle), 0);
    EXPECT_EQ(_SetFilter(handle, 1), 0);
    EXPECT_EQ(_SetTimeAverage(handle, 0.5, 1), 0);
    EXPECT_EQ(_SetPeriodFreq(handle, 2.0f), 0);
    EXPECT_EQ(_SetStartTime(handle, 0), 0);
    EXPECT_EQ(_ClearBuffer(handle), 0);
    SReadItem item;
    // A pattern unlikely to be written by chance: the byte loop below notices even a call that
    // merely zeroes the item before failing.
    std::memset(&item, 0x5C, sizeof item);
    std::uint8_t flag = 0;
    EXPECT_EQ(_ReadItem(handle, &item, &flag), -1);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&item);
    for (std::size_t i = 0; i < sizeof item; ++i)
        EXPECT_EQ(bytes[i], 0x5C);
    SRawSample samples[4] = {};
    SRecInfo info{};
    EXPECT_EQ(_StartRec(handle, samples, &info, 4), 0);
    // Sevens serve the same purpose here and for total below: a call that clears its output would
    // show.
    std::int32_t diag[10] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    EXPECT_EQ(_GetDiagnInfo(handle, diag), 0);
    EXPECT_EQ(diag[0], 7);
    std::int32_t errors[12] = {};
    std::int32_t total = 7, waiting = 7;
    EXPECT_EQ(_GetPortErrors(handle, errors, &total, &waiting), 0);
    EXPECT_EQ(total, 7);
    EXPECT_EQ(_ClosePort(handle), 0);
}

} // namespace

// Covers three kinds of bad handle: the failure value of _OpenPort, a number that was not obtained
// from it, and one that was valid until it was closed.
TEST(SensorLink, MinusOneAndClosedHandlesAreIgnored) {
    ExpectEveryCallIgnored(-1);
    ExpectEveryCallIgnored(123456);
    Simulator sim;
    MessageLog log;
    const std::int32_t handle = OpenOnSimulator(sim, log);
    ASSERT_GE(handle, 0);
    std::int32_t diag[10] = {};
    // Shows that the handle works while open, so the refusals after the close are due to the
    // close.
    EXPECT_EQ(_GetDiagnInfo(handle, diag), 1);
    EXPECT_EQ(_ClosePort(handle), 1);
    ExpectEveryCallIgnored(handle);
    EXPECT_EQ(_CloseAllPorts(), 0);
}
