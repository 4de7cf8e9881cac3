// A noisy, interrupted or vanishing line, and closing under a waiting reader.
#include "simulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>

#include "senslink/wire/frames.h"

using namespace std::chrono_literals;

namespace {

std::int32_t Diagn(std::int32_t handle, int index) {
    std::int32_t counters[10] = {};
    EXPECT_EQ(_GetDiagnInfo(handle, counters), 1);
    return counters[index];
}

constexpr int kKadrErr = 0;
constexpr int kRestart = 3;
constexpr int kNumFrames = 8;
constexpr int kWasPreparedValues = 9;

} // namespace

TEST(Faults, GarbageOnTheLineCostsFramesNotReadings) {
    Simulator sim({"--corrupt-rate", "0.002", "--amplitude", "-777"});
    MessageLog log;
    const std::int32_t handle = OpenOnSimulator(sim, log);
    ASSERT_GE(handle, 0);
    ASSERT_EQ(WaitForId(handle), 12345);
    StartMeasuring(handle, 0.1);
    const auto first = ReadReadings(handle, 10);
    const std::int32_t badBefore = Diagn(handle, kKadrErr);
    const auto second = ReadReadings(handle, 10);
    ASSERT_EQ(first.size(), 10u);
    ASSERT_EQ(second.size(), 10u);
    // A corrupted frame is dropped whole: what gets through is the sensor's own value.
    for (const auto* readings : {&first, &second})
        for (const SReadItem& r : *readings)
            EXPECT_FLOAT_EQ(r.RawTorque, -777.0f);
    EXPECT_GT(badBefore, 0);
    EXPECT_GT(Diagn(handle, kKadrErr), badBefore);
    EXPECT_GT(Diagn(handle, kNumFrames), 0);
    EXPECT_GE(Diagn(handle, kWasPreparedValues), 20);
    _ClosePort(handle);
}

// Reads until the line has lost `lostSeconds` of samples (a silence went by) and
// `after` more readings came, or the read gives no reading, or 400 readings came.
struct AcrossASilence {
    std::vector<SReadItem> readings;
    int zeros = 0;
    int closed = 0;
    std::uint64_t missing = 0;
};

AcrossASilence ReadAcrossASilence(std::int32_t handle, double lostSeconds, int after) {
    AcrossASilence seen;
    int afterSilence = -1;
    while (afterSilence < after && seen.readings.size() < 400) {
        SReadItem item{};
        std::uint32_t lost = 0;
        const std::int32_t r = SenslinkReadItemWithLoss(handle, &item, &lost);
        if (r != 1) {
            ++(r == 0 ? seen.zeros : seen.closed);
            break;
        }
        seen.missing += lost;
        std::uint64_t received = 0, lostOnLine = 0;
        SenslinkGetSampleCounts(handle, &received, &lostOnLine);
        if (afterSilence >= 0)
            ++afterSilence;
        else if (static_cast<double>(lostOnLine) >= lostSeconds * senslink::wire::kSampleRate)
            afterSilence = 0;
        seen.readings.push_back(item);
    }
    return seen;
}

TEST(Faults, ASilenceShorterThanTwoSecondsCostsOnlyItsSamples) {
    // A USB hiccup or a busy computer: 1.5 s without a byte is waited out, not taken for a lost link.
    Simulator sim({"--drop-rate", "0.01", "--pause", "1.5", "--pause-at", "2"});
    MessageLog log;
    const std::int32_t handle = OpenOnSimulator(sim, log);
    ASSERT_GE(handle, 0);
    ASSERT_GT(WaitForId(handle), 0);
    StartMeasuring(handle, 0.25);
    const AcrossASilence seen = ReadAcrossASilence(handle, 1.2, 4);
    EXPECT_EQ(seen.zeros, 0);
    EXPECT_EQ(seen.closed, 0);
    ASSERT_GT(seen.readings.size(), 8u);
    EXPECT_GE(Diagn(handle, kRestart), 2);
    // The time stamps keep pace with the sensor's clock through the silence: the windows it
    // swallowed whole are skipped in time.
    double widest = 0;
    for (std::size_t i = 1; i < seen.readings.size(); ++i)
        widest = std::max(widest, seen.readings[i].Time - seen.readings[i - 1].Time);
    EXPECT_GT(widest, 1.0);
    EXPECT_TRUE(log.waitForEvent(SENSLINK_EVENT_READ_TIMEOUT, 1s));
    EXPECT_TRUE(log.waitForEvent(SENSLINK_EVENT_STREAM_RESTART, 1s));
    std::int32_t errors[12] = {}, total = 0, waiting = 0;
    EXPECT_EQ(_GetPortErrors(handle, errors, &total, &waiting), 1);
    EXPECT_GT(errors[11], 0); // read time-outs of the line
    _ClosePort(handle);
}

TEST(Faults, WithLongAveragingTheSilenceLimitIsTwoPeriods) {
    // 1.5 s averaging: a silence of 2.5 s is shorter than two periods, so it is waited out.
    Simulator sim({"--pause", "2.5", "--pause-at", "2"});
    MessageLog log;
    const std::int32_t handle = OpenOnSimulator(sim, log);
    ASSERT_GE(handle, 0);
    ASSERT_GT(WaitForId(handle), 0);
    StartMeasuring(handle, 1.5);
    const AcrossASilence seen = ReadAcrossASilence(handle, 2.2, 2);
    EXPECT_EQ(seen.zeros, 0);
    EXPECT_EQ(seen.closed, 0);
    EXPECT_GT(seen.missing, 0u); // the windows the silence cut into say so
    _ClosePort(handle);
}

TEST(Faults, ASilenceLongerThanTheLimitEndsTheReadWithZero) {
    Simulator sim({"--pause", "600", "--pause-at", "1"});
    MessageLog log;
    const std::int32_t handle = OpenOnSimulator(sim, log);
    ASSERT_GE(handle, 0);
    ASSERT_GT(WaitForId(handle), 0);
    StartMeasuring(handle, 0.2);
    const AcrossASilence seen = ReadAcrossASilence(handle, 1000, 1);
    EXPECT_EQ(seen.zeros, 1);
    EXPECT_EQ(seen.closed, 0);
    // While the line stays silent every further read says so at once.
    SReadItem item{};
    std::uint8_t flag = 1;
    EXPECT_EQ(_ReadItem(handle, &item, &flag), 0);
    EXPECT_EQ(flag, 0);
    _ClosePort(handle);
}

TEST(Faults, AfterASensorRestartTheReadingsKeepTheSensorsSampleClock) {
    // A ramp of 20 s: the averaged torque of a reading tells the sensor's time of its window.
    const double frequency = 0.05, amplitude = 16000;
    Simulator sim({"--reboot-at", "2", "--waveform", "ramp", "--frequency", "0.05", "--amplitude", "16000"});
    MessageLog log;
    const std::int32_t handle = OpenOnSimulator(sim, log);
    ASSERT_GE(handle, 0);
    ASSERT_GT(WaitForId(handle), 0);
    StartMeasuring(handle, 0.1);
    std::vector<SReadItem> readings;
    int afterRestart = -1;
    while (afterRestart < 10 && readings.size() < 400) {
        SReadItem item{};
        std::uint8_t flag = 0;
        ASSERT_EQ(_ReadItem(handle, &item, &flag), 1);
        readings.push_back(item);
        if (afterRestart >= 0)
            ++afterRestart;
        else if (Diagn(handle, kRestart) >= 1)
            afterRestart = 0;
    }
    ASSERT_EQ(afterRestart, 10);
    // Sensor time of a reading's window middle, from the ramp value; the reading's own time is its
    // window's end, so the difference is the same for every reading of the run.
    const double slope = 2 * amplitude * frequency; // counts per second
    const auto offset = [&](const SReadItem& r) { return r.Time - (r.RawTorque + amplitude) / slope; };
    ASSERT_GT(readings.size(), 14u);
    const double before = offset(readings[2]);
    const double after = offset(readings.back());
    EXPECT_NEAR(after, before, 0.02) << "the readings after the restart moved in time";
    _ClosePort(handle);
}

TEST(Faults, DisconnectPostsPortLost) {
    Simulator sim({"--disconnect-after", "1.5"});
    MessageLog log;
    const std::int32_t handle = OpenOnSimulator(sim, log);
    ASSERT_GE(handle, 0);
    ASSERT_GT(WaitForId(handle), 0);
    StartMeasuring(handle, 0.2);
    ASSERT_TRUE(log.waitFor(SENSLINK_MSG_PORT_LOST, 15s));
    const auto lost = log.all();
    for (const auto& m : lost) {
        if (m.message == SENSLINK_MSG_PORT_LOST) {
            EXPECT_EQ(m.wParam, handle);
        }
    }
    EXPECT_TRUE(log.waitForEvent(SENSLINK_EVENT_PORT_LOST, 1s));
    // The readings before the loss are still there; then nothing more comes until the port is closed.
    SReadItem item{};
    std::uint8_t flag = 0;
    std::int32_t r = 1;
    for (int i = 0; i < 100 && r == 1; ++i)
        r = _ReadItem(handle, &item, &flag);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(_ClosePort(handle), 1);
    EXPECT_EQ(_ReadItem(handle, &item, &flag), -1);
}

TEST(Faults, ClosingWakesAPendingReadWithMinusOne) {
    Simulator sim;
    MessageLog log;
    const std::int32_t handle = OpenOnSimulator(sim, log);
    ASSERT_GE(handle, 0);
    ASSERT_GT(WaitForId(handle), 0);
    StartMeasuring(handle, 30.0); // a reading would take thirty seconds, its time-out longer still
    auto pending = std::async(std::launch::async, [handle] {
        SReadItem item{};
        std::uint8_t flag = 0;
        return _ReadItem(handle, &item, &flag);
    });
    EXPECT_EQ(pending.wait_for(300ms), std::future_status::timeout); // it really waits
    EXPECT_EQ(_ClosePort(handle), 1);
    ASSERT_EQ(pending.wait_for(20s), std::future_status::ready);
    EXPECT_EQ(pending.get(), -1);
}

TEST(Faults, ASensorThatRestartsIsPutBackToWork) {
    Simulator sim({"--reboot-at", "2", "--rpm", "900", "--teeth", "4"});
    MessageLog log;
    const std::int32_t handle = OpenOnSimulator(sim, log);
    ASSERT_GE(handle, 0);
    ASSERT_GT(WaitForId(handle), 0);
    _SetPeriodFreq(handle, 0.25f);
    StartMeasuring(handle, 0.25);
    const auto readings = ReadReadings(handle, 24); // six seconds, the restart among them
    ASSERT_EQ(readings.size(), 24u);
    EXPECT_GE(Diagn(handle, kRestart), 1);
    // Streaming came back and the readings carry on with the right values.
    EXPECT_NEAR(readings.back().Speed, 900.0f, 0.9f);
    _ClosePort(handle);
}

TEST(Faults, ALossyLineGivesItsReadingsOnTimeAndCountsTheLoss) {
    // Three frames in five lost: a window counted in received samples would last 2.5 averaging
    // periods, longer than the read time-out, and pass for a lost link.
    Simulator sim({"--drop-rate", "0.6", "--amplitude", "-500"});
    MessageLog log;
    const std::int32_t handle = OpenOnSimulator(sim, log);
    ASSERT_GE(handle, 0);
    ASSERT_GT(WaitForId(handle), 0);
    StartMeasuring(handle, 0.25);
    const double period = std::round(0.25 * senslink::wire::kSampleRate) / senslink::wire::kSampleRate;
    std::vector<SReadItem> readings;
    std::uint64_t missing = 0;
    int timeouts = 0;
    while (readings.size() < 12 && timeouts < 3) {
        SReadItem item{};
        std::uint32_t lost = 0;
        const std::int32_t r = SenslinkReadItemWithLoss(handle, &item, &lost);
        if (r == 1) {
            readings.push_back(item);
            missing += lost;
        } else {
            ++timeouts;
        }
    }
    ASSERT_EQ(readings.size(), 12u);
    for (std::size_t i = 1; i < readings.size(); ++i) {
        EXPECT_NEAR(readings[i].Time - readings[i - 1].Time, period, 1e-6) << i;
        EXPECT_FLOAT_EQ(readings[i].RawTorque, -500.0f);
    }
    EXPECT_GT(missing, 0u);
    std::uint64_t received = 0, lostOnLine = 0;
    ASSERT_EQ(SenslinkGetSampleCounts(handle, &received, &lostOnLine), 1);
    EXPECT_GT(received, 0u);
    EXPECT_GE(lostOnLine, missing);
    EXPECT_GT(Diagn(handle, kRestart), 0);
    _ClosePort(handle);
}
