// SAveraged readings from the simulated sensor: averaging, filters, speed, temperature, time stamps.
#include "simulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// One simulator with its port opened and identified. If opening or identification fails, id stays
// 0, so a test needs to assert only id > 0 before it measures.
struct Session {
    explicit Session(std::vector<std::string> arguments) : sim(std::move(arguments)) {
        handle = OpenOnSimulator(sim, log);
        if (handle >= 0)
            id = WaitForId(handle);
    }
    // Runs before the members are destroyed, so the port closes while the log it posts to and the
    // simulated sensor still exist. After a failed open the handle is -1, which _ClosePort
    // ignores.
    ~Session() { _ClosePort(handle); }
    Simulator sim;
    MessageLog log;
    std::int32_t handle = -1;
    std::int32_t id = 0;
};

} // namespace

class ConstantTorque : public ::testing::TestWithParam<std::int32_t> {};

// A constant signal must come through unchanged whichever filter code is set, so neither the
// filter's gain nor the averaging may shift it.
TEST_P(ConstantTorque, AveragesExactlyWithEveryFilter) {
    Session s({"--waveform", "constant", "--amplitude", "1234", "--temperature", "31.5"});
    ASSERT_GT(s.id, 0);
    StartMeasuring(s.handle, 0.1, GetParam());
    const auto readings = ReadReadings(s.handle, 10);
    ASSERT_EQ(readings.size(), 10u);
    for (const SReadItem& r : readings) {
        EXPECT_FLOAT_EQ(r.RawTorque, 1234.0f);
        EXPECT_FLOAT_EQ(r.Temperature, 31.5f);
    }
}

INSTANTIATE_TEST_SUITE_P(Filters, ConstantTorque, ::testing::Values(1, 2, 3));

TEST(Readings, SineOverWholePeriodsAveragesToItsMean) {
    // 0.5 s windows hold exactly five periods of 10 Hz.
    Session s({"--waveform", "sine", "--amplitude", "2000", "--offset", "100", "--frequency", "10"});
    ASSERT_GT(s.id, 0);
    StartMeasuring(s.handle, 0.5);
    // Whole periods cancel whatever the phase at the start of a window, so each reading must be
    // the offset of 100.
    const auto readings = ReadReadings(s.handle, 4);
    ASSERT_EQ(readings.size(), 4u);
    for (const SReadItem& r : readings)
        EXPECT_NEAR(r.RawTorque, 100.0, 0.05); // only the rounding of the sensor's codes is left
}

// Sets up the measurement by hand, because StartMeasuring would put the start tick at the present
// moment.
TEST(Readings, TimeStampsCountSecondsSinceTheStartTick) {
    Session s({});
    ASSERT_GT(s.id, 0);
    _SetTimeAverage(s.handle, 0.2, 1);
    const auto now = static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                    std::chrono::steady_clock::now().time_since_epoch())
                                                    .count());
    // Unsigned arithmetic wraps, so the subtraction stays defined even if the 32-bit tick count
    // has just passed zero.
    _SetStartTime(s.handle, now - 10000); // the measurement began ten seconds ago
    _ClearBuffer(s.handle);
    const auto readings = ReadReadings(s.handle, 5);
    ASSERT_EQ(readings.size(), 5u);
    EXPECT_GT(readings[0].Time, 10.0);
    // The first reading is due about 0.2 s after the clear, near 10.2; the rest of the three
    // seconds is slack for a busy machine.
    EXPECT_LT(readings[0].Time, 13.0);
    // A window is a whole number of samples: 0.2 s are 1047 of them.
    for (std::size_t i = 1; i < readings.size(); ++i)
        EXPECT_NEAR(readings[i].Time - readings[i - 1].Time, 1047.0 / 5236, 1e-9);
}

TEST(Readings, SensorWithoutTemperatureReportsMinusFifty) {
    Session s({"--temperature", "none"});
    ASSERT_GT(s.id, 0);
    StartMeasuring(s.handle, 0.1);
    for (const SReadItem& r : ReadReadings(s.handle, 3))
        EXPECT_EQ(r.Temperature, -50.0f);
}

// One measuring point for a filter: with code 2 and ratio 0.9 the sine has 90 Hz, and its gain
// must lie above the half-power value.
struct FilterPoint {
    std::int32_t code;
    double ratio; // test frequency / nominal cut-off
    bool aboveHalfPower;
};

class FilterResponse : public ::testing::TestWithParam<FilterPoint> {};

// Brackets the cut-off instead of searching for it: at 0.9 of the nominal frequency the gain must
// still be above the square root of 0.5, about 0.707, and at 1.1 below it. The true cut-off then
// lies between the two.
TEST_P(FilterResponse, MinusThreeDbPointIsWithinTenPercentOfNominal) {
    const FilterPoint p = GetParam();
    const double nominal = p.code == 1 ? 1000.0 : 100.0;
    const double amplitude = 2000;
    Session s({"--waveform", "sine", "--amplitude", std::to_string(amplitude), "--frequency",
               std::to_string(nominal * p.ratio)});
    ASSERT_GT(s.id, 0);
    // One sample per reading: the readings are the filtered stream itself.
    StartMeasuring(s.handle, 1.0 / 5236, p.code);
    const auto readings = ReadReadings(s.handle, 6000);
    ASSERT_EQ(readings.size(), 6000u);
    double sum = 0, squares = 0;
    // The first 1000 readings, about 0.19 s, are left out so that the filter's start-up does not
    // enter the gain.
    const std::size_t settled = 1000;
    for (std::size_t i = settled; i < readings.size(); ++i) {
        sum += readings[i].RawTorque;
        // Widened to double before multiplying, so the squares are not rounded to float precision.
        squares += double(readings[i].RawTorque) * readings[i].RawTorque;
    }
    const double n = double(readings.size() - settled);
    const double mean = sum / n;
    // A sine of amplitude A has variance A²/2, so the root of twice the variance gives the
    // amplitude back. Unfiltered, 2000 would give a variance of 2,000,000 and a gain of 1. Taking
    // off the squared mean keeps a constant offset out of the result.
    const double gain = std::sqrt(2.0 * (squares / n - mean * mean)) / amplitude;
    if (p.aboveHalfPower)
        EXPECT_GT(gain, std::sqrt(0.5));
    else
        EXPECT_LT(gain, std::sqrt(0.5));
}

INSTANTIATE_TEST_SUITE_P(Codes, FilterResponse,
                         ::testing::Values(FilterPoint{1, 0.9, true}, FilterPoint{1, 1.1, false},
                                           FilterPoint{2, 0.9, true}, FilterPoint{2, 1.1, false}),
                         [](const ::testing::TestParamInfo<FilterPoint>& info) {
                             // Test names may not contain a decimal point, so the ratio appears as
                             // a percentage: code1_at90percent.
                             return "code" + std::to_string(info.param.code) + "_at" +
                                    std::to_string(int(info.param.ratio * 100)) + "percent";
                         });

// A wheel and the gate time its speed is measured with; rpm times teeth over 60 gives the pulses
// per second.
struct Rotation {
    double rpm;
    int teeth;
    float gateSeconds;
};

class SteadyRotation : public ::testing::TestWithParam<Rotation> {};

TEST_P(SteadyRotation, SpeedIsWithinAThousandth) {
    const Rotation r = GetParam();
    Session s({"--rpm", std::to_string(r.rpm), "--teeth", std::to_string(r.teeth)});
    ASSERT_GT(s.id, 0);
    // The gate is set before StartMeasuring, whose last step empties the queue, so readings queued
    // under the old gate are gone.
    _SetPeriodFreq(s.handle, r.gateSeconds);
    StartMeasuring(s.handle, 0.25);
    // The first gate after the change has to complete before its speed is reported.
    const int skip = static_cast<int>(std::ceil(r.gateSeconds / 0.25)) + 2;
    const auto readings = ReadReadings(s.handle, skip + 4);
    ASSERT_EQ(readings.size(), std::size_t(skip + 4));
    // With a 2 s gate and 0.25 s windows skip is 8 + 2 = 10, and the four readings after those are
    // checked.
    for (std::size_t i = std::size_t(skip); i < readings.size(); ++i)
        EXPECT_NEAR(readings[i].Speed, r.rpm, r.rpm * 0.001) << i;
}

// The gates see 617, 100 and 50 pulses, so an error of one whole pulse would already exceed the
// thousandth that is allowed.
INSTANTIATE_TEST_SUITE_P(Wheels, SteadyRotation,
                         ::testing::Values(Rotation{1234, 60, 0.5f}, Rotation{3000, 1, 2.0f},
                                           Rotation{150, 20, 1.0f}),
                         [](const ::testing::TestParamInfo<Rotation>& info) {
                             // The speed is cut to a whole number to keep the name valid, as in
                             // 1234rpm_60teeth.
                             return std::to_string(int(info.param.rpm)) + "rpm_" +
                                    std::to_string(info.param.teeth) + "teeth";
                         });
