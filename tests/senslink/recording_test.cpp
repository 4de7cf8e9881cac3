// Raw recording through _StartRec against the simulated sensor.
#include "simulator.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace std::chrono_literals;

// Checks the whole course of a recording: the refusal of a second one, the messages posted, the
// description in info and every sample. The buffer is examined only after the done message,
// because the library fills it until then.
TEST(CRawRecording, TwoSecondsGiveExactlyTwiceTheSampleRateWithTheSimulatedPulses) {
    const double rpm = 600;
    const int teeth = 10; // 100 pulses a second
    Simulator sim({"--rpm", "600", "--teeth", "10", "--amplitude", "321", "--temperature", "22.5"});
    MessageLog log;
    const std::int32_t handle = OpenOnSimulator(sim, log);
    ASSERT_GE(handle, 0);
    ASSERT_GT(WaitForId(handle), 0);
    StartMeasuring(handle, 0.5);

    const std::int32_t count = 2 * 5236;
    std::vector<SRawSample> samples(count + 1);
    samples.back().RawTorque = -1.0f; // guard: must stay untouched
    SRecInfo info{};
    ASSERT_EQ(_StartRec(handle, samples.data(), &info, count), 1);
    EXPECT_EQ(_StartRec(handle, samples.data(), &info, count), 0); // one recording at a time
    ASSERT_TRUE(log.waitFor(SENSLINK_MSG_RECORD_DONE, 20s));

    // Progress values are kept in order of arrival, so the comparison below catches a missing,
    // repeated or misplaced step.
    std::vector<std::int32_t> gauge;
    int done = 0;
    for (const auto& m : log.all()) {
        if (m.message == SENSLINK_MSG_RECORD_PROGRESS)
            gauge.push_back(m.wParam);
        if (m.message == SENSLINK_MSG_RECORD_DONE) {
            ++done;
            EXPECT_EQ(m.wParam, handle);
            EXPECT_EQ(m.lParam, count);
        }
    }
    EXPECT_EQ(done, 1);
    EXPECT_EQ(gauge, (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
    EXPECT_FLOAT_EQ(info.SampleInterval, 1.0f / 5236);
    EXPECT_GT(info.StartTime, 40000.0); // a date of this century
    EXPECT_EQ(samples.back().RawTorque, -1.0f);

    int rising = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        EXPECT_EQ(samples[i].RawTorque, 321.0f) << i;
        // Raw samples hold the temperature in half degrees: 22.5 becomes 45.
        EXPECT_EQ(samples[i].Temperature, 45) << i;
        ASSERT_LE(samples[i].SpeedPulse, 1);
        // A pulse may stay high for several samples, so only the change from 0 to 1 is counted. At
        // 100 pulses a second one period spans about 52 samples.
        if (i > 0 && samples[i].SpeedPulse && !samples[i - 1].SpeedPulse)
            ++rising;
    }
    // 600 / 60 * 10 * 2 gives 200 pulses; one more or less depends on where in a period the
    // recording begins.
    const double expected = rpm / 60.0 * teeth * 2.0;
    EXPECT_NEAR(rising, expected, 1.0);
    // The readings went on meanwhile.
    EXPECT_GE(ReadReadings(handle, 2).size(), 2u);
    _ClosePort(handle);
}

TEST(CRawRecording, ClosingEarlyReportsWhatWasRecordedAndZeroesTheRest) {
    Simulator sim({"--amplitude", "50"});
    MessageLog log;
    const std::int32_t handle = OpenOnSimulator(sim, log);
    ASSERT_GE(handle, 0);
    ASSERT_GT(WaitForId(handle), 0);
    // A minute of samples, 314160, so that the close surely comes before the recording is full.
    const std::int32_t count = 60 * 5236;
    std::vector<SRawSample> samples(count);
    // Filled with a value that is neither the signal nor zero, so zeros in the tail prove that the
    // library wrote them.
    for (auto& s : samples)
        s.RawTorque = 9.0f;
    SRecInfo info{};
    ASSERT_EQ(_StartRec(handle, samples.data(), &info, count), 1);
    ASSERT_TRUE(log.waitFor(
        [](const MessageLog::Message& m) {
            return m.message == SENSLINK_MSG_RECORD_PROGRESS && m.wParam >= 1;
        },
        20s));
    _ClosePort(handle);
    // Nothing waits here: the done message must already be in the log when _ClosePort returns.
    // Without it the value stays -1 and the assertion below fails before it is used as an index.
    std::int32_t recorded = -1;
    for (const auto& m : log.all())
        if (m.message == SENSLINK_MSG_RECORD_DONE)
            recorded = m.lParam;
    ASSERT_GT(recorded, 0);
    ASSERT_LT(recorded, count);
    // The count must mark the exact border: the last sample before it holds the signal, and from
    // it on everything is zero.
    EXPECT_EQ(samples[recorded - 1].RawTorque, 50.0f);
    EXPECT_TRUE(std::all_of(samples.begin() + recorded, samples.end(),
                            [](const SRawSample& s) { return s.RawTorque == 0.0f; }));
}
