/*
 * Checks the signal path of the sensor library on computed samples, without a port or a simulator.
 * The low-pass filter is measured from outside: sines are run through it to find its gain, and
 * bisection on that gain finds the cutoff. The averager is fed samples numbered by the sensor's
 * clock, and its readings are compared with means worked out by hand. Those sample numbers must
 * run on from call to call, because they decide where a window ends.
 */
#include "senslink/dsp/averager.h"
#include "senslink/dsp/lowpass.h"
#include "senslink/wire/frames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace senslink::dsp;

namespace {

constexpr double kRate = senslink::wire::kSampleRate;

// Steady-state gain of a filter for a sine of the given frequency.
double GainAt(std::int32_t code, double frequency) {
    // A fresh filter for each measurement, so nothing of the previous frequency is left in its
    // state.
    CLowPass filter(kRate);
    filter.select(code);
    double peak = 0;
    for (int k = 0; k < 4 * static_cast<int>(kRate); ++k) {
        const double y = filter.process(std::sin(2 * std::numbers::pi * frequency * k / kRate));
        // The input has amplitude 1, so the output's peak is the gain itself. The first two of the
        // four seconds are skipped to let the transient die away.
        if (k > 2 * kRate)
            peak = std::max(peak, std::fabs(y));
    }
    return peak;
}

// Frequency where the gain falls to -3 dB, by bisection.
double MinusThreeDb(std::int32_t code) {
    // The search relies on the gain falling as the frequency rises, and stays below half the
    // sample rate, above which a sine would alias.
    double lo = 1, hi = kRate / 2 - 1;
    // Thirty halvings shrink the interval about a billion times, far below the 1 % that the test
    // allows.
    for (int i = 0; i < 30; ++i) {
        const double mid = (lo + hi) / 2;
        (GainAt(code, mid) > std::sqrt(0.5) ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

} // namespace

class LowPassCutoff : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(LowPassCutoff, MinusThreeDbPointSitsAtTheNominalFrequency) {
    const double nominal = CutoffOf(GetParam());
    EXPECT_NEAR(MinusThreeDb(GetParam()), nominal, nominal * 0.01);
}

// The check starts at k = 0: the filter has to begin settled on its first input, not climb to it
// from zero.
TEST_P(LowPassCutoff, ConstantInputPassesUnchanged) {
    CLowPass filter(kRate);
    filter.select(GetParam());
    for (int k = 0; k < 10000; ++k)
        ASSERT_NEAR(filter.process(1234.0), 1234.0, 1e-9) << k;
}

INSTANTIATE_TEST_SUITE_P(Codes, LowPassCutoff, ::testing::Values(FilterLowPass1000, FilterLowPass100));

TEST(CLowPass, NoneAndUnknownCodes) {
    CLowPass filter(kRate);
    EXPECT_TRUE(filter.select(FilterNone));
    EXPECT_EQ(filter.process(5.0), 5.0);
    EXPECT_EQ(filter.process(-7.0), -7.0);
    EXPECT_TRUE(filter.select(FilterLowPass100));
    // A refused code must leave the filter chosen before it in force, not switch filtering off.
    for (std::int32_t code : {0, 4, -1, 100}) {
        EXPECT_FALSE(filter.select(code));
        EXPECT_EQ(filter.code(), FilterLowPass100);
    }
}

TEST(CLowPass, SwitchingFiltersContinuesFromTheLastOutput) {
    CLowPass filter(kRate);
    filter.select(FilterLowPass100);
    for (int k = 0; k < 1000; ++k)
        filter.process(500.0);
    filter.select(FilterLowPass1000);
    // The very first output after the switch must already be 500; a filter restarted from zero
    // would show a dip here.
    EXPECT_NEAR(filter.process(500.0), 500.0, 1e-9);
}

TEST(CAverager, ConstantSignalAveragesExactly) {
    CAverager averager(senslink::wire::kSampleRate);
    averager.setPeriods(0.1, 1);
    EXPECT_EQ(averager.samplesPerReading(), 524);
    int readings = 0;
    SAveraged out;
    for (std::uint64_t k = 0; k < 5236; ++k) {
        if (averager.add(-321.0, 50, k, out)) {
            ++readings;
            EXPECT_EQ(out.rawTorque, -321.0);
            // endSample is the number just past the window: the first reading closes at k = 523
            // and carries 524.
            EXPECT_EQ(out.endSample, k + 1);
            // A temperature code counts half degrees, so 50 is 25.0.
            EXPECT_EQ(out.temperature, 25.0);
        }
    }
    // Integer division gives 9: nine windows take 4716 samples, and the remaining 520 are too few
    // for a tenth.
    EXPECT_EQ(readings, 5236 / 524);
}

TEST(CAverager, SineOverWholePeriodsAveragesToItsOffset) {
    CAverager averager(senslink::wire::kSampleRate);
    averager.setPeriods(0.5, 1); // 2618 samples: five periods of 10 Hz
    SAveraged out;
    int readings = 0;
    for (std::uint64_t k = 0; k < 4 * 2618; ++k) {
        // The phase of 0.3 starts the windows away from a zero crossing; over whole periods the
        // sine still cancels and leaves the offset of 100.
        const double x =
            100.0 + 2000.0 * std::sin(2 * std::numbers::pi * 10.0 * static_cast<double>(k) / kRate + 0.3);
        if (averager.add(x, 0, k, out)) {
            ++readings;
            EXPECT_NEAR(out.rawTorque, 100.0, 1e-9);
        }
    }
    EXPECT_EQ(readings, 4);
}

TEST(CAverager, SpeedIsTheMeanOfTheReportsInTheWindowAndHeldWithoutOne) {
    CAverager averager(senslink::wire::kSampleRate);
    averager.setPeriods(1.0 / kRate * 10, 1); // ten samples a reading
    SAveraged out;
    averager.addSpeed(100);
    averager.addSpeed(200);
    std::uint64_t k = 0;
    while (!averager.add(0, 0, k++, out)) {
    }
    EXPECT_EQ(out.speedRpm, 150.0);
    // No speed report arrives in this second window, so the mean of 100 and 200 is carried over. k
    // runs on from the first loop to keep the sample clock unbroken.
    while (!averager.add(0, 0, k++, out)) {
    }
    EXPECT_EQ(out.speedRpm, 150.0);
}

TEST(CAverager, TemperatureFollowsItsOwnPeriodAndNoneIsMinusFifty) {
    CAverager averager(senslink::wire::kSampleRate);
    averager.setPeriods(0.1, 2);
    SAveraged out;
    double last = 0;
    // Three seconds hold one and a half temperature periods of 2 s. The second period, with code
    // 60, never completes, so the readings keep 20.0 to the end.
    for (std::uint64_t k = 0; k < 3 * 5236; ++k) {
        const std::int8_t code = k < 2 * 5236 ? 40 : 60; // 20 degrees for two seconds, then 30
        if (averager.add(0, code, k, out))
            last = out.temperature;
        if (k == 2 * 5236 + 1000) { // the new temperature period is running: the last complete one holds
            EXPECT_EQ(last, 20.0);
        }
    }
    EXPECT_EQ(last, 20.0);

    CAverager none(senslink::wire::kSampleRate);
    none.setPeriods(0.1, 1);
    // A thousand samples complete just one window of 524, which is enough to see the value given
    // for no temperature.
    for (std::uint64_t k = 0; k < 1000; ++k)
        if (none.add(0, senslink::wire::kNoTemperatureCode, k, out)) {
            EXPECT_EQ(out.temperature, -50.0);
        }
}

TEST(CAverager, WindowsFollowTheSampleClockThroughLostSamples) {
    CAverager averager(senslink::wire::kSampleRate);
    averager.setPeriods(1.0 / kRate * 16, 1); // sixteen samples a reading
    ASSERT_EQ(averager.samplesPerReading(), 16);
    std::vector<SAveraged> readings;
    const auto collect = [&](const SAveraged& a) { readings.push_back(a); };
    const double ones[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    const double threes[8] = {3, 3, 3, 3, 3, 3, 3, 3};
    averager.addBlock(ones, 8, 0, 0, collect);    // samples 0..7
    averager.addBlock(threes, 8, 0, 24, collect); // 8..23 lost; 24..31
    // The first window (0..15) closed on time with the eight samples that came, the second
    // (16..31) with its last eight.
    ASSERT_EQ(readings.size(), 2u);
    EXPECT_EQ(readings[0].endSample, 16u);
    EXPECT_EQ(readings[0].rawTorque, 1.0);
    EXPECT_EQ(readings[0].missingSamples, 8u);
    EXPECT_EQ(readings[1].endSample, 32u);
    EXPECT_EQ(readings[1].rawTorque, 3.0);
    EXPECT_EQ(readings[1].missingSamples, 8u);

    // A window in which nothing arrived gives no reading; the grid holds.
    averager.addBlock(ones, 8, 0, 80, collect); // 32..79 lost
    // Samples 80..95 fill a whole window. The windows 32..47, 48..63 and 64..79 got nothing and
    // are passed over, so the third reading ends at 96.
    averager.addBlock(ones, 8, 0, 88, collect);
    ASSERT_EQ(readings.size(), 3u);
    EXPECT_EQ(readings[2].endSample, 96u);
    EXPECT_EQ(readings[2].missingSamples, 0u);
    // Only the gaps inside windows that gave a reading are counted, 8 + 8; the 48 samples of the
    // three empty windows are not.
    EXPECT_EQ(averager.missingSamples(), 16u);
}
