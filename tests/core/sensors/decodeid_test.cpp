/*
 * Checks that the digits of a sensor ID yield model, range, tooth count, measuring time and works
 * number. DecodeId fills a small SSensorIdInfo, and BuildFromId then expands it into a full
 * SSensorInfo and sets the process-wide current units. The parameterised test takes each ID
 * through both steps, or stops after the first when the ID is invalid. The remaining tests cover a
 * reused result, the unit prefixes and the default record that other sensor code starts from.
 */
#include "core/sensors/currentunits.h"
#include "core/sensors/sensorparams.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: the ID and what must come out of it. Rows are filled by position, so a new
// field has to be added to each of them. In the rows unitScale 0 goes with the milli unit, 1 with
// the base unit and 2 with the kilo unit.
struct DecodeCase {
    std::int32_t id;
    bool valid;
    const char* model;
    float rated;
    int teeth;
    float time;
    int works;
    int nonRotating;
    int force;
    const char* unit;
    int unitScale;
    const char* title;
};

// For a rejected ID the test reads nothing but id and valid; the other values are fillers.
DecodeCase invalid(std::int32_t id) {
    return {id, false, "", 0, 0, 0, 0, 0, 0, "", 0, ""};
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DecodeCase. A failing row is then shown by its ID.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.id;
}

class DecodeIdTest : public ::testing::TestWithParam<DecodeCase> {};

} // namespace

TEST_P(DecodeIdTest, DigitsGiveTheRecord) {
    const DecodeCase& c = GetParam();
    SSensorIdInfo info;
    ASSERT_EQ(CSensorParams::DecodeId(c.id, info), c.valid);
    if (!c.valid) {
        // A rejected ID must leave an empty result, not the digits decoded before the failure.
        EXPECT_EQ(info, SSensorIdInfo{});
        return;
    }
    EXPECT_EQ(info.modelName(), QString::fromUtf8(c.model));
    EXPECT_EQ(info.RatedValue, c.rated);
    EXPECT_EQ(info.ToothCount, c.teeth);
    EXPECT_EQ(info.SpeedMeasureTime, c.time);
    // The works number is the last two digits of the ID: 12345 gives 45, 27801 gives 1 and 100
    // gives 0.
    EXPECT_EQ(info.WorksNumber, c.works);
    EXPECT_EQ(info.SensorID, c.id);

    SSensorInfo r;
    // Default unit words give the Russian prefixes, as in кНм and мНм.
    CSensorParams::BuildFromId(info, r, SUnitWords{});
    EXPECT_EQ(r.SensorID, c.id);
    EXPECT_EQ(r.typeName(), QString::fromUtf8(c.model));
    EXPECT_EQ(r.RatedValue, c.rated);
    EXPECT_EQ(r.ToothCount, c.teeth);
    EXPECT_EQ(r.SpeedMeasureTime, c.time);
    EXPECT_EQ(r.WorksNumber, c.works);
    EXPECT_EQ(r.MaxSpeed, 10000);
    EXPECT_EQ(r.AdcFullScale, 3837u);
    // The division is done in double and rounded once to float, for example 2000 / 3837 for ID
    // 12345. Dividing in float could differ in the last bit.
    EXPECT_EQ(r.Coefficient, static_cast<float>(static_cast<double>(c.rated) / 3837.0));
    EXPECT_EQ(r.FactoryCoefficient, r.Coefficient);
    EXPECT_EQ(r.NonRotating, c.nonRotating);
    EXPECT_EQ(r.ForceSensor, c.force);
    EXPECT_EQ(r.unitText(), QString::fromUtf8(c.unit));
    EXPECT_EQ(r.UnitScale, c.unitScale);
    EXPECT_EQ(r.title(), QString::fromUtf8(c.title));
    // BuildFromId has a side effect: the current units follow the record just built, so building a
    // record merely to look at it changes them too.
    EXPECT_EQ(CurrentUnits().UnitText, QString::fromUtf8(c.unit));
    EXPECT_EQ(CurrentUnits().UnitScale, c.unitScale);
    EXPECT_EQ(CurrentUnits().QuantityName, r.quantityName());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Examples, DecodeIdTest, ::testing::Values(
    DecodeCase{12345, true, "Q63", 2000, 1, 2, 45, 0, 0, "Нм", 1, "Датчик крутящего момента"},
    DecodeCase{3512, true, "РВ31", 30000, 1, 2, 12, 1, 0, "кНм", 2, "Датчик крутящего момента"},
    DecodeCase{1695, true, "ЛФ", 400, 1, 16, 95, 1, 1, "Н", 1, "Датчик силы"},
    DecodeCase{27801, true, "R58X", 60000, 20, 2, 1, 0, 0, "кНм", 2, "Датчик крутящего момента"},
    DecodeCase{19950, true, "Q63", 8, 1, 2, 50, 0, 0, "мНм", 0, "Датчик крутящего момента"},
    DecodeCase{2412, true, "РВ31", 2500, 1, 2, 12, 1, 0, "Нм", 1, "Датчик крутящего момента"},
    DecodeCase{18170, true, "Q63", 0.1f, 1, 8, 70, 0, 0, "мНм", 0, "Датчик крутящего момента"},
    DecodeCase{28290, true, "R58X", 0.15f, 1, 16, 90, 0, 0, "мНм", 0, "Датчик крутящего момента"},
    DecodeCase{7980, true, "ЛФ", 80000, 20, 2, 80, 1, 1, "кН", 2, "Датчик силы"},
    DecodeCase{100, true, "РВ31", 10, 1, 2, 0, 1, 0, "Нм", 1, "Датчик крутящего момента"},
    invalid(10050), invalid(30111), invalid(0), invalid(-12345),
    invalid(99), invalid(2147483647)));
// clang-format on

TEST(DecodeId, FailureClearsAPreviousResult) {
    SSensorIdInfo info;
    ASSERT_TRUE(CSensorParams::DecodeId(12345, info));
    EXPECT_FALSE(CSensorParams::DecodeId(10050, info));
    EXPECT_EQ(info, SSensorIdInfo{});
}

TEST(DecodeId, UnitWordsComeFromTheLanguage) {
    SUnitWords words;
    words.UnitKiloText = QStringLiteral("k");
    words.UnitMilliText = QStringLiteral("m");
    SSensorIdInfo info;
    SSensorInfo r;
    ASSERT_TRUE(CSensorParams::DecodeId(3512, info));
    CSensorParams::BuildFromId(info, r, words);
    // 3512 is rated 30000 and takes the kilo word, 19950 is rated 8 and takes the milli word. Just
    // the prefix is replaced; the base unit Нм stays.
    EXPECT_EQ(r.unitText(), QStringLiteral("kНм"));
    ASSERT_TRUE(CSensorParams::DecodeId(19950, info));
    CSensorParams::BuildFromId(info, r, words);
    EXPECT_EQ(r.unitText(), QStringLiteral("mНм"));
}

TEST(SetDefaults, FillsTheDefaultRecord) {
    SSensorInfo r;
    // The record starts dirty, so the test fails if SetDefaults leaves alone the fields it has no
    // value for.
    r.setTitle(QStringLiteral("left over"));
    r.Reserved[3] = 9;
    CSensorParams::SetDefaults(r);
    EXPECT_EQ(r.SensorID, 0);
    EXPECT_EQ(r.RatedValue, 1000.0f);
    EXPECT_EQ(r.AdcFullScale, 3837u);
    EXPECT_EQ(r.typeName(), QStringLiteral("Unknown"));
    EXPECT_EQ(r.AccuracyClass, 0.1f);
    EXPECT_EQ(r.Coefficient, static_cast<float>(1000.0 / 3837.0));
    EXPECT_EQ(r.FactoryCoefficient, r.Coefficient);
    EXPECT_EQ(r.TempCoefGain, 0.00044f);
    EXPECT_EQ(r.AuxTemperature, 20.0f);
    EXPECT_EQ(r.RefTemperature, 20.0f);
    EXPECT_EQ(r.ToothCount, 1);
    EXPECT_EQ(r.SpeedMeasureTime, 2.0f);
    EXPECT_EQ(r.UnitScale, 0);
    EXPECT_TRUE(r.title().isEmpty());
    EXPECT_EQ(r.Reserved[3], 0);
}
