/*
 * Checks the arithmetic behind efficiency, speed ratio and torque ratio, which DeriveChannels
 * computes from an input and an output shaft reading. LimitsFor turns the input sensor's ratings
 * into the smallest denominators worth dividing by, and RatedPowerOf supplies the power part of
 * them. A value whose denominator is too small, or whose result is not finite, comes back as an
 * empty optional, and the other two values are still given.
 */
#include "core/calculations/derivedchannels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kTiny = std::numeric_limits<double>::denorm_min();

// Only the rated torque and the top speed matter to these tests; the other fields keep what the
// struct gives them.
SSensorInfo sensor(float rated, std::int32_t maxSpeed) {
    SSensorInfo s;
    s.RatedValue = rated;
    s.MaxSpeed = maxSpeed;
    return s;
}

} // namespace

TEST(DerivedChannels, RatedPowerIsRatedTorqueTimesRatedSpeedInRadiansPerSecond) {
    EXPECT_NEAR(RatedPowerOf(sensor(100, 3000)), 100 * 3000 * 2 * std::numbers::pi / 60, 1e-9);
    // A rating that is zero, negative or NaN gives exactly 0, so the power limit taken from it is
    // 0 as well and a NaN does not spread.
    EXPECT_EQ(RatedPowerOf(sensor(100, 0)), 0.0);
    EXPECT_EQ(RatedPowerOf(sensor(-100, 3000)), 0.0);
    EXPECT_EQ(RatedPowerOf(sensor(std::numeric_limits<float>::quiet_NaN(), 3000)), 0.0);
    EXPECT_EQ(RatedPowerOf(sensor(100, -5)), 0.0);
}

TEST(DerivedChannels, LimitsAreOnePercentOfTheInputSensorsRatings) {
    const SSensorInfo s = sensor(200, 6000);
    const SDerivedLimits limits = LimitsFor(&s);
    EXPECT_NEAR(limits.minInputPower, 0.01 * RatedPowerOf(s), 1e-9);
    // One percent of 200 is 2. The rated power is 200 * 6000 * 2 * pi / 60, about 125664, so the
    // power limit is about 1256.6. The output speed limit stays at 1 rpm whatever the sensor, even
    // with none.
    EXPECT_NEAR(limits.minInputTorque, 2.0, 1e-9);
    EXPECT_EQ(limits.minOutputSpeed, 1.0);
    const SDerivedLimits none = LimitsFor(nullptr);
    EXPECT_EQ(none.minInputPower, 0.0);
    EXPECT_EQ(none.minInputTorque, 0.0);
    EXPECT_EQ(none.minOutputSpeed, 1.0);
}

TEST(DerivedChannels, GearboxValues) {
    // 3.5 : 1 reduction at 94 %: the output turns 3.5 times slower under 3.29 times the torque.
    const double k = 2 * std::numbers::pi / 60;
    // A reading holds torque, speed and power in that order. The factor k cancels in the
    // efficiency: 329 * 400 / (100 * 1400) = 0.94.
    const SShaftReading in{100.0, 1400.0, 100.0 * 1400.0 * k};
    const SShaftReading out{329.0, 400.0, 329.0 * 400.0 * k};
    const SDerivedValues v = DeriveChannels(in, out, SDerivedLimits{});
    // Reading an empty optional through * is undefined, so the test must stop here if a value is
    // missing.
    ASSERT_TRUE(v.efficiency && v.speedRatio && v.torqueRatio);
    EXPECT_NEAR(*v.efficiency, 94.0, 1e-9);
    EXPECT_NEAR(*v.speedRatio, 3.5, 1e-12);
    EXPECT_NEAR(*v.torqueRatio, 3.29, 1e-12);
}

TEST(DerivedChannels, BlanksAndEdgeCases) {
    // The order is input power, input torque, output speed. The efficiency is blanked by the
    // first, the torque ratio by the second and the speed ratio by the third.
    const SDerivedLimits limits{10.0, 2.0, 1.0};
    struct Case {
        const char* name;
        SShaftReading in, out;
        std::optional<double> efficiency, speedRatio, torqueRatio;
    };
    const std::optional<double> blank;
    // Each row changes one quantity, so that only the value depending on it moves. In the last row
    // the power quotient kMax / 20 * 100 exceeds a double and is blanked, while kMax / 1 and kMax
    // / 2 still fit and are kept.
    const Case cases[] = {
        {"all zero", {0, 0, 0}, {0, 0, 0}, blank, blank, blank},
        {"input power at the limit counts", {2, 100, 10}, {4, 50, 9}, 90.0, 2.0, 2.0},
        {"input power just under the limit", {2, 100, 9.999}, {4, 50, 9}, blank, 2.0, 2.0},
        {"negative input power counts by magnitude", {-2, 100, -20}, {-4, 50, -18}, 90.0, 2.0, 2.0},
        {"output power zero gives 0 %", {2, 100, 20}, {4, 50, 0}, 0.0, 2.0, 2.0},
        {"output power negative gives a negative efficiency", {2, 100, 20}, {4, 50, -10}, -50.0, 2.0, 2.0},
        {"output speed under 1 rpm", {2, 100, 20}, {4, 0.999, 18}, 90.0, blank, 2.0},
        {"output speed exactly 1 rpm", {2, 100, 20}, {4, 1, 18}, 90.0, 100.0, 2.0},
        {"output speed -1 rpm", {2, 100, 20}, {4, -1, 18}, 90.0, -100.0, 2.0},
        {"output speed zero", {2, 100, 20}, {4, 0, 18}, 90.0, blank, 2.0},
        {"input torque under the limit", {1.5, 100, 20}, {4, 50, 18}, 90.0, 2.0, blank},
        {"input speed zero gives ratio 0, not -0", {2, -0.0, 20}, {4, 50, 18}, 90.0, 0.0, 2.0},
        {"input power NaN", {2, 100, kNaN}, {4, 50, 18}, blank, 2.0, 2.0},
        {"output power NaN", {2, 100, 20}, {4, 50, kNaN}, blank, 2.0, 2.0},
        {"output speed NaN", {2, 100, 20}, {4, kNaN, 18}, 90.0, blank, 2.0},
        {"input speed infinite", {2, kInf, 20}, {4, 50, 18}, 90.0, blank, 2.0},
        {"input torque NaN", {kNaN, 100, 20}, {4, 50, 18}, 90.0, 2.0, blank},
        {"quotient overflows", {2, kMax, 20}, {kMax, 1, kMax}, blank, kMax, kMax / 2},
    };
    for (const Case& c : cases) {
        const SDerivedValues v = DeriveChannels(c.in, c.out, limits);
        // Comparing optionals checks presence and value together, and exactly: an expected blank
        // does not match a 0.
        EXPECT_EQ(v.efficiency, c.efficiency) << c.name;
        EXPECT_EQ(v.speedRatio, c.speedRatio) << c.name;
        EXPECT_EQ(v.torqueRatio, c.torqueRatio) << c.name;
        // -0.0 == 0.0 is true, so the comparison above would accept a negative zero such as -0.0 /
        // 50; only the sign bit tells them apart.
        if (v.speedRatio) {
            EXPECT_FALSE(std::signbit(*v.speedRatio) && *v.speedRatio == 0.0) << c.name;
        }
    }
}

TEST(DerivedChannels, WithoutLimitsOnlyAZeroDenominatorBlanks) {
    const SDerivedLimits none{0.0, 0.0, 0.0};
    // The smallest denormal divided by itself is exactly 1, so a tiny denominator alone is no
    // reason for a blank.
    const SDerivedValues tiny = DeriveChannels({kTiny, kTiny, kTiny}, {kTiny, kTiny, kTiny}, none);
    ASSERT_TRUE(tiny.efficiency && tiny.speedRatio && tiny.torqueRatio);
    EXPECT_EQ(*tiny.efficiency, 100.0);
    EXPECT_EQ(*tiny.torqueRatio, 1.0);
    EXPECT_EQ(*tiny.speedRatio, 1.0);
    EXPECT_FALSE(DeriveChannels({kTiny, 1, kTiny}, {1, kTiny, 1}, none).efficiency); // 1/denormal: inf
    // With a limit of 0 a zero denominator is not below the limit, so it has to be refused
    // separately; 1 / 0 and 0 / 0 would otherwise give infinity and NaN.
    const SDerivedValues zero = DeriveChannels({0, 0, 0}, {1, 0, 1}, none);
    EXPECT_FALSE(zero.efficiency);
    EXPECT_FALSE(zero.speedRatio);
    EXPECT_FALSE(zero.torqueRatio);
    // Limits that are themselves nonsense count as none.
    const SDerivedValues nanLimits = DeriveChannels({2, 100, 20}, {4, 50, 18}, {kNaN, -3.0, kNaN});
    EXPECT_EQ(nanLimits.efficiency, 90.0);
    EXPECT_EQ(nanLimits.speedRatio, 2.0);
    EXPECT_EQ(nanLimits.torqueRatio, 2.0);
}

// Slots run from 0 to 3 and either order is accepted, so {3, 2} is valid and 4 is the first number
// past the end.
TEST(DerivedChannels, PairIsValidOnlyForTwoDifferentSlots) {
    EXPECT_TRUE((SSlotPair{0, 1}).valid());
    EXPECT_TRUE((SSlotPair{3, 2}).valid());
    EXPECT_FALSE((SSlotPair{1, 1}).valid());
    EXPECT_FALSE((SSlotPair{-1, 1}).valid());
    EXPECT_FALSE((SSlotPair{0, 4}).valid());
}
