/*
 * Pins the arithmetic that turns raw readings into torque, power and speed, and the texts made
 * from a sensor record. The torque and model tests start from defaults() and change just the
 * fields they are about. Many floats are compared exactly, so the precision of intermediate steps
 * is part of what is checked. Tests that depend on the decimal mark or the registry create a
 * CTempHome first, because it supplies both the locale and the store.
 */
#include "core/sensors/conversions.h"

#include "core/platform/registry.h"
#include "core/sensors/sensorparams.h"
#include "support/temphome.h"

#include <QDir>

#include <cmath>
#include <limits>
#include <utility>

namespace {

// The default coefficient is 1000 / 3837, so a raw value of 3837 stands for the rated 1000.
SSensorInfo defaults() {
    SSensorInfo r;
    CSensorParams::SetDefaults(r);
    return r;
}

} // namespace

TEST(TorqueFromRaw, DefaultsGiveTheRatedValueWithinSinglePrecision) {
    const SSensorInfo r = defaults();
    // The coefficient is rounded to single precision before it is used, so the product lands one
    // float step below 1000. An exact 1000 here would mean the coefficient was kept in higher
    // precision.
    EXPECT_EQ(TorqueFromRaw(r, 3837.0f, 20.0f), 999.99994f);
    EXPECT_EQ(TorqueFromRaw(r, -1918.5f, 20.0f), -499.99997f);
    EXPECT_EQ(TorqueFromRaw(r, 0.0f, 20.0f), 0.0f);
}

TEST(TorqueFromRaw, ZeroOffsetIsAdded) {
    SSensorInfo r = defaults();
    r.Coefficient = 0.5f;
    r.ZeroOffset = -2.0f;
    // 10 × 0.5 − 2 = 3. The temperature of 99 has no effect because compensation is off by
    // default.
    EXPECT_EQ(TorqueFromRaw(r, 10.0f, 99.0f), 3.0f);
}

TEST(TorqueFromRaw, CompensationAtTheReferenceTemperatureChangesNothing) {
    SSensorInfo r = defaults();
    r.ZeroOffset = 0.75f;
    r.TempCoefZero = 0.5f;
    const float plain = TorqueFromRaw(r, 1234.0f, 35.0f);
    r.TempCompensation = 1;
    // At the reference temperature the difference d is 0, so the gain factor is exactly 1 and the
    // zero term exactly 0. The result must then equal the uncompensated one bit for bit.
    EXPECT_EQ(TorqueFromRaw(r, 1234.0f, r.RefTemperature), plain);
}

TEST(TorqueFromRaw, CompensationUsesAMissingTemperatureAsItIs) {
    SSensorInfo r = defaults();
    r.TempCompensation = 1;
    r.Coefficient = 1.0f;
    r.TempCoefGain = 0.001f;
    r.TempCoefZero = 0.01f;
    // −50 is the library's value for no temperature: d = −70.
    const long double d = -70.0L;
    // (1 + 0.07) × 100 − 0.7 = 106.3. The float coefficients are widened first and the result is
    // rounded once at the end; rounding in between could miss the exact comparison below.
    const long double expected =
        (1.0L - static_cast<long double>(0.001f) * d) * 100.0L + static_cast<long double>(0.01f) * d;
    EXPECT_EQ(TorqueFromRaw(r, 100.0f, -50.0f), static_cast<float>(expected));
    EXPECT_NEAR(TorqueFromRaw(r, 100.0f, -50.0f), 106.3f, 1e-4f);
}

TEST(PowerOf, ConvertsRpmToRadiansPerSecond) {
    // 1000 rpm × 2π / 60 × 10 = 1047.1975…; the last argument decides whether the sign is kept
    // (true) or the magnitude is returned (false).
    EXPECT_NEAR(PowerOf(1000.0f, 10.0f, false), 1047.1975511965977, 1e-9);
    EXPECT_EQ(static_cast<float>(PowerOf(1000.0f, 10.0f, false)), 1047.1975f);
    EXPECT_NEAR(PowerOf(-1000.0f, 10.0f, false), 1047.1975511965977, 1e-9);
    EXPECT_NEAR(PowerOf(-1000.0f, 10.0f, true), -1047.1975511965977, 1e-9);
    EXPECT_NEAR(PowerOf(1000.0f, -10.0f, true), -1047.1975511965977, 1e-9);
    EXPECT_EQ(PowerOf(0.0f, 10.0f, true), 0.0);
    // No speed or no torque is no power, never a negative zero ("-0.000" in a table).
    for (const auto& [speed, torque] : {std::pair{0.0f, -10.0f}, {-0.0f, 10.0f}, {1500.0f, -0.0f}}) {
        // −0.0 compares equal to 0.0, so the sign bit has to be looked at directly.
        EXPECT_FALSE(std::signbit(PowerOf(speed, torque, true))) << speed << " " << torque;
        EXPECT_FALSE(std::signbit(PowerOf(speed, torque, false))) << speed << " " << torque;
    }
}

TEST(SpeedFromPeriod, PeriodOfOneRevolution) {
    EXPECT_EQ(SpeedFromPeriod(0.5f), 120.0f);
    // 60 / 0.00001 would be 6,000,000 rpm; a period this short counts as no speed instead.
    EXPECT_EQ(SpeedFromPeriod(0.00001f), 0.0f);
    EXPECT_EQ(SpeedFromPeriod(0.0f), 0.0f);
    EXPECT_EQ(SpeedFromPeriod(-1.0f), 0.0f);
    // NaN fails every ordered comparison, so a guard that only asks whether the period is too
    // small would let it through.
    EXPECT_EQ(SpeedFromPeriod(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(SpeedFromPeriod(0.06f), static_cast<float>(60.0L / static_cast<long double>(0.06f)));
}

TEST(ToothCountOf, OneWithoutASensor) {
    SSensorInfo r = defaults();
    r.ToothCount = 20;
    EXPECT_EQ(ToothCountOf(&r), 20);
    EXPECT_EQ(ToothCountOf(nullptr), 1);
}

TEST(ModelText, TypeAndRangeWithDecimalComma) {
    CTempHome home;
    struct Case {
        const char* type;
        float rated;
        const char* text;
    };
    // From 1000 up the range is written in thousands with K and at most one decimal: 1250 gives
    // 1.25, shown as 1,3K. Smaller ranges stay as they are.
    const Case cases[] = {
        {"РВ31", 2500, "РВ31-2,5K"}, {"Q63", 2000, "Q63-2K"},   {"Q63", 8, "Q63-8"},
        {"Q63", 150, "Q63-150"},     {"Q63", 0.5f, "Q63-0,5"},  {"Unknown", 1000, "Unknown-1K"},
        {"R58X", 60000, "R58X-60K"}, {"Q63", 1250, "Q63-1,3K"}, {"ЛФ", 400, "ЛФ-400"},
    };
    for (const Case& c : cases) {
        SSensorInfo r = defaults();
        // The ID must not be 0. The row with Unknown and 1000 differs from plain defaults in
        // nothing but the ID, and a record with ID 0 gets the fixed text checked after the loop.
        r.SensorID = 5;
        r.setTypeName(QString::fromUtf8(c.type));
        r.RatedValue = c.rated;
        EXPECT_EQ(ModelText(r), QString::fromUtf8(c.text)) << c.text;
    }
    EXPECT_EQ(ModelText(defaults()), QStringLiteral("Неизвестен"));
}

TEST(ModelText, PointLocale) {
    CTempHome home(QLocale(QLocale::English, QLocale::UnitedStates));
    SSensorInfo r = defaults();
    r.SensorID = 2412;
    r.setTypeName(QStringLiteral("РВ31"));
    r.RatedValue = 2500;
    EXPECT_EQ(ModelText(r), QStringLiteral("РВ31-2.5K"));
}

TEST(WriteDefaultSensor, PublishesTheModel) {
    CTempHome home;
    ASSERT_TRUE(WriteDefaultSensor(QStringLiteral("РВ31-2,5K")));
    // Read through a separately opened key, so the value must have reached the store.
    EXPECT_EQ(CRegistryKey::openReadOnly().readString(QStringLiteral("DefaultSensor")),
              QStringLiteral("РВ31-2,5K"));
}

TEST(WriteDefaultSensor, FailureIsReturnedNotRaised) {
    CTempHome home;
    // A folder where the store's file should be: it can neither be created nor written.
    ASSERT_TRUE(QDir().mkpath(home.registryPath()));
    EXPECT_FALSE(WriteDefaultSensor(QStringLiteral("Q63-2K")));
}
