/*
 * Checks both directions between a sensor record and its edit form. SplitRatedValue turns a stored
 * range into multiplier, mantissa text and list item; ReadSensorForm converts the form's texts
 * back, multiplies the range, derives the coefficients and sets the current units. Conversion
 * stops at the first bad field and returns an error text. The decimal mark comes from the
 * process-wide AppLocale, which the CTempHomeTest fixture prepares; tests without the fixture must
 * restore it themselves.
 */
#include "core/sensors/sensorform.h"

#include "core/platform/applocale.h"
#include "core/sensors/currentunits.h"
#include "core/sensors/sensorparams.h"
#include "support/temphome.h"

#include <cmath>

namespace {

// item is the index in RangeMantissaItems(), or -1 when the mantissa is not in that list.
struct SplitCase {
    float rated;
    RangeMultiplier multiplier;
    const char* mantissa;
    int item;
};

void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.rated;
}

// The fixture already is a GoogleTest test class, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class RangeSplitTest : public CTempHomeTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(RangeSplitTest, SplitsIntoMultiplierAndListItem) {
    const SplitCase c = GetParam();
    // 2500 is 2,5 × 1000, and 2,5 is item 3. 999 is still below 1000, so it becomes 9,99 × 100 and
    // is in no list. 8 stays with the smallest multiplier as 0,8 × 10, and 30000 with the largest
    // as 30 × 1000.
    const SRangeSplit split = SplitRatedValue(c.rated);
    EXPECT_EQ(split.multiplier, c.multiplier);
    EXPECT_EQ(split.mantissaText, QString::fromUtf8(c.mantissa));
    EXPECT_EQ(split.item, c.item);
}

INSTANTIATE_TEST_SUITE_P(Ranges, RangeSplitTest,
                         ::testing::Values(SplitCase{2500, RangeMultiplier::x1000, "2,5", 3},
                                           SplitCase{50, RangeMultiplier::x10, "5", 6},
                                           SplitCase{100, RangeMultiplier::x100, "1", 0},
                                           SplitCase{30000, RangeMultiplier::x1000, "30", -1},
                                           SplitCase{150, RangeMultiplier::x100, "1,5", 1},
                                           SplitCase{999, RangeMultiplier::x100, "9,99", -1},
                                           SplitCase{1000, RangeMultiplier::x1000, "1", 0},
                                           SplitCase{8, RangeMultiplier::x10, "0,8", -1},
                                           SplitCase{0, RangeMultiplier::x10, "0", -1}));

TEST(RangeItems, CarryTheLocaleSeparatorSoTheyConvertBack) {
    // This test has no fixture, so the locale it sets would stay for later tests without the reset
    // at the end. The checks are EXPECT for that reason: a failing ASSERT would return before the
    // reset.
    AppLocale::set(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(RangeMantissaItems().at(1), QStringLiteral("1.5"));
    // The item is found only if the mantissa text and the list are written with the same decimal
    // mark.
    EXPECT_EQ(SplitRatedValue(2500).item, 3);
    AppLocale::set(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(RangeMantissaItems(), (QStringList{"1", "1,5", "2", "2,5", "3", "4", "5", "6", "8"}));
    AppLocale::reset();
}

TEST(SpeedTime, AnythingButEightAndSixteenShowsTwo) {
    EXPECT_EQ(SpeedTimeItem(2), 0);
    // The fraction is dropped, not rounded: 8.9 counts as 8.
    EXPECT_EQ(SpeedTimeItem(8.9f), 1);
    EXPECT_EQ(SpeedTimeItem(16), 2);
    EXPECT_EQ(SpeedTimeItem(4), 0);
    // Converting NaN or 1e30 to an integer is undefined behaviour in C++, so such values must be
    // sorted out before any conversion.
    EXPECT_EQ(SpeedTimeItem(NAN), 0);
    EXPECT_EQ(SpeedTimeItem(1e30f), 0);
}

class SensorFormTest : public CTempHomeTest {
protected:
    // A form that reads without error; the failure tests spoil a single field of it. Range 2,5
    // with x1000 means 2500.
    SSensorFormFields valid() const {
        SSensorFormFields f;
        f.sensorId = QStringLiteral("1234");
        f.typeName = QStringLiteral("РВ31");
        f.maxSpeed = QStringLiteral("6000");
        f.adcFullScale = QStringLiteral("3837");
        f.toothCount = QStringLiteral("20");
        f.rangeText = QStringLiteral("2,5");
        f.multiplier = RangeMultiplier::x1000;
        f.speedTimeText = QStringLiteral("8");
        f.title = QStringLiteral("Датчик");
        f.quantityName = QStringLiteral("Момент");
        f.unitText = QStringLiteral("кНм");
        f.unitIndex = 2;
        f.nonRotating = false;
        return f;
    }
};

TEST_F(SensorFormTest, ReadsEveryFieldAndSetsTheCoefficients) {
    SSensorInfo r;
    CSensorParams::SetDefaults(r);
    r.ZeroOffset = 1.5f;
    ASSERT_TRUE(ReadSensorForm(valid(), r).has_value());
    EXPECT_EQ(r.SensorID, 1234);
    EXPECT_EQ(r.typeName(), QStringLiteral("РВ31"));
    EXPECT_EQ(r.MaxSpeed, 6000);
    EXPECT_EQ(r.AdcFullScale, 3837u);
    EXPECT_EQ(r.ToothCount, 20);
    EXPECT_FLOAT_EQ(r.RatedValue, 2500.0f);
    EXPECT_FLOAT_EQ(r.SpeedMeasureTime, 8.0f);
    EXPECT_FLOAT_EQ(r.Coefficient, 2500.0f / 3837.0f);
    // Saving the form sets the factory coefficient as well, to exactly the same value.
    EXPECT_EQ(r.Coefficient, r.FactoryCoefficient);
    EXPECT_EQ(r.unitText(), QStringLiteral("кНм"));
    EXPECT_EQ(r.UnitScale, 2);
    // A successful read also makes the form's unit the current one for the process.
    EXPECT_EQ(CurrentUnits().UnitScale, 2);
    EXPECT_EQ(r.NonRotating, 0);
    EXPECT_FLOAT_EQ(r.ZeroOffset, 1.5f); // fields the form does not show stay
}

TEST_F(SensorFormTest, TheFirstFieldThatDoesNotConvertStopsAndEarlierFieldsKeepTheirValues) {
    SSensorInfo r;
    CSensorParams::SetDefaults(r);
    SSensorFormFields f = valid();
    f.toothCount = QStringLiteral("много");
    const CStatus read = ReadSensorForm(f, r);
    ASSERT_FALSE(read.has_value());
    // The error names the offending text, so it can be shown to the user.
    EXPECT_TRUE(read.error().contains(QStringLiteral("много")));
    // ID and ADC range are read before the tooth count, the measuring range after it. On failure
    // the record is left partly changed, so a caller that wants all or nothing must pass a copy.
    EXPECT_EQ(r.SensorID, 1234);
    EXPECT_EQ(r.AdcFullScale, 3837u);
    EXPECT_FLOAT_EQ(r.RatedValue, 1000.0f); // read after the failure: unchanged
}

TEST_F(SensorFormTest, TheRangeTakesEitherDecimalMark) {
    for (const char* range : {"2,5", "2.5"}) {
        SSensorInfo r;
        CSensorParams::SetDefaults(r);
        SSensorFormFields f = valid();
        // The fixture's locale uses the comma, yet a point is accepted as well.
        f.rangeText = QString::fromLatin1(range);
        ASSERT_TRUE(ReadSensorForm(f, r).has_value()) << range;
        EXPECT_FLOAT_EQ(r.RatedValue, 2500.0f) << range;
    }
}

TEST_F(SensorFormTest, RefusesEmptyNumbersAZeroAdcRangeAndAMissingUnit) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*spoil)(SSensorFormFields&);
    };
    const Case cases[] = {
        {"empty ID", [](SSensorFormFields& f) { f.sensorId.clear(); }},
        {"empty range", [](SSensorFormFields& f) { f.rangeText.clear(); }},
        {"empty time", [](SSensorFormFields& f) { f.speedTimeText.clear(); }},
        {"two decimal marks", [](SSensorFormFields& f) { f.rangeText = QStringLiteral("2.5,0"); }},
        {"adc range 0", [](SSensorFormFields& f) { f.adcFullScale = QStringLiteral("0"); }},
        {"no unit", [](SSensorFormFields& f) { f.unitIndex = -1; }},
    };
    for (const Case& c : cases) {
        SSensorInfo r;
        CSensorParams::SetDefaults(r);
        SSensorFormFields f = valid();
        c.spoil(f);
        EXPECT_FALSE(ReadSensorForm(f, r).has_value()) << c.what;
        // Dividing the range by an ADC range of 0 would give an infinite coefficient; the refusal
        // must come before that division reaches the record.
        EXPECT_TRUE(std::isfinite(r.Coefficient)) << c.what;
        // -1 means that no list entry is selected and must not be stored as a scale.
        EXPECT_NE(r.UnitScale, -1) << c.what;
    }
}

TEST_F(SensorFormTest, TextsAreCutSoEachKeepsItsTerminator) {
    SSensorInfo r;
    SSensorFormFields f = valid();
    f.typeName = QStringLiteral("ABCDEFGHIJKLMN");
    f.title = QString(70, QChar(u'Ж'));
    f.quantityName = QString(50, QChar(u'q'));
    f.unitText = QString(30, QChar(u'u'));
    ASSERT_TRUE(ReadSensorForm(f, r).has_value());
    // The type field has 12 bytes: 11 characters and the terminator. Title and quantity follow the
    // same rule with 60 and 40.
    EXPECT_EQ(r.typeName(), QStringLiteral("ABCDEFGHIJK"));
    EXPECT_EQ(r.title(), QString(59, QChar(u'Ж')));
    EXPECT_EQ(r.quantityName(), QString(39, QChar(u'q')));
    // The form stops at 20 characters, one fewer than the 21 the record's own setter keeps.
    EXPECT_EQ(r.unitText(), QString(20, QChar(u'u')));
    EXPECT_EQ(r.Title.back(), '\0');
    EXPECT_EQ(r.QuantityName.back(), '\0');
}

TEST(FieldLimit, ALimitOrMoreCharactersIsCutToOneLess) {
    // No value means the text already fits. The limit counts the terminator, so 59 characters pass
    // a limit of 60, and 60 are cut to 59.
    EXPECT_FALSE(CutToFieldLimit(QString(59, 'a'), 60).has_value());
    EXPECT_EQ(CutToFieldLimit(QString(60, 'a'), 60), QString(59, 'a'));
    EXPECT_EQ(CutToFieldLimit(QString(45, 'a'), 40), QString(39, 'a'));
}

} // namespace
