/*
 * Fixes the rules by which measured values become the text on the display. The rated torque
 * chooses prefix and decimals, power chooses its own unit, and AutoFormat, FormatFixed and Pad
 * turn numbers into characters. Most rules are given as tables of inputs and results placed on or
 * beside a boundary. Where the decimal separator matters, a temporary home sets the locale first.
 */
#include "core/display/displayrules.h"

#include "core/display/numberformat.h"
#include "support/temphome.h"

#include <cmath>
#include <limits>

using namespace display;

TEST(TorqueScaling, PrefixFromTheRatedValue) {
    EXPECT_EQ(TorquePrefixFor(8), TorquePrefix::Milli);
    EXPECT_EQ(TorquePrefixFor(9.99f), TorquePrefix::Milli);
    // Both boundaries belong to the larger prefix: exactly 10 has none, and exactly 10000 is
    // already kilo.
    EXPECT_EQ(TorquePrefixFor(10), TorquePrefix::None);
    EXPECT_EQ(TorquePrefixFor(9999), TorquePrefix::None);
    EXPECT_EQ(TorquePrefixFor(10000), TorquePrefix::Kilo);
    // The rated value alone decides the factor, so the reading keeps one unit whatever its size:
    // 1.5 is shown as 1500 for a sensor rated 8 and as 1.5 for one rated 500.
    EXPECT_EQ(ScaleTorque(1.5f, 8), 1500.0f);
    EXPECT_EQ(ScaleTorque(1.5f, 500), 1.5f);
    EXPECT_EQ(ScaleTorque(25000.0f, 30000), 25.0f);
    EXPECT_EQ(TorqueUnitText(8), QStringLiteral("мН"));
    EXPECT_EQ(TorqueUnitText(500), QStringLiteral("Н"));
    EXPECT_EQ(TorqueUnitText(30000), QStringLiteral("кН"));
    SUnitWords english;
    english.UnitKiloText = QStringLiteral("k");
    english.UnitNewtonText = QStringLiteral("N");
    EXPECT_EQ(TorqueUnitText(30000, english), QStringLiteral("kN"));
}

TEST(TorqueScaling, DecimalsFillFourPlaces) {
    // The decimals come from the rated value after scaling. 20 has two digits and gets two
    // decimals; 8 becomes 8000 and gets none; 30000 becomes 30 and gets two. For 1e9 the scaled
    // value has seven digits, and the count stops at 0 instead of going negative.
    const std::pair<float, int> cases[] = {{2500, 0}, {500, 1}, {20, 2},   {8, 0},      {30000, 2},
                                           {0.5f, 1}, {10, 2},  {9999, 0}, {100000, 1}, {1e9f, 0}};
    for (const auto& [rated, decimals] : cases)
        EXPECT_EQ(TorqueDecimals(rated), decimals) << rated;
}

TEST(Overload, ExactlyTheRatedValueIsNotAnOverload) {
    EXPECT_FALSE(IsOverload(2500.0f, 2500.0f));
    EXPECT_FALSE(IsOverload(-2500.0f, 2500.0f));
    // nextafter gives the closest float beyond the rated value, so the comparison must be strict
    // and without tolerance.
    EXPECT_TRUE(IsOverload(std::nextafter(2500.0f, 3000.0f), 2500.0f));
    EXPECT_TRUE(IsOverload(std::nextafter(-2500.0f, -3000.0f), 2500.0f));
}

TEST(PowerDisplay, UnitTableRows) {
    struct Case {
        float power;
        int scale;
        float value;
        const char* unit;
    };
    // clang-format off
    const Case cases[] = {
        {0.000005f, 1, 0, "мкВт"},
        {0.005f, 1, 5000, "мкВт"},     {0.005f, 0, 0, "мкВт"},      {0.005f, 2, 5000, "мВт"},
        {5, 1, 5000, "мВт"},           {5, 0, 5000, "мкВт"},        {5, 2, 5000, "Вт"},
        {20, 1, 20, "Вт"},             {20, 0, 20, "мВт"},          {20, 2, 20, "кВт"},
        {12345, 1, 12.345f, "кВт"},    {12345, 2, 12.345f, "МВт"},
        {2e7f, 1, 20, "МВт"},          {2e7f, 0, 20, "кВт"},        {2e7f, 2, 9999.9f, "МВт"},
        {2e10f, 0, 9999.9f, "МВт"},
        {-20, 1, -20, "Вт"},           {0, 1, -0.0f, "мкВт"},
        {20, 7, 20, "МВт"},            {20, -5, 20, "мкВт"},        // scales outside 0..2 stay in the table
    };
    // clang-format on
    for (const Case& c : cases) {
        // Scale 1 shows the matching unit, while 0 and 2 move the unit one step down or up and
        // leave the number alone: 20 W reads 20 in each of the three. Past the largest unit the
        // number is capped at 9999.9.
        const SPowerShown shown = PowerForDisplay(c.power, c.scale);
        EXPECT_FLOAT_EQ(shown.value, c.value) << c.power << " scale " << c.scale;
        EXPECT_EQ(shown.unit(), QString::fromUtf8(c.unit)) << c.power << " scale " << c.scale;
    }
    EXPECT_EQ(PowerForDisplay(std::numeric_limits<float>::quiet_NaN(), 1).unit(), QStringLiteral("мкВт"));
    EXPECT_EQ(PowerForDisplay(std::numeric_limits<float>::infinity(), 1).unit(), QStringLiteral("МВт"));
}

TEST(AutoFormat, MagnitudeWithFourDigits) {
    CTempHome home; // decimal comma
    // Four significant digits are kept, with at most four decimals, so 0.00012 shows as 0,0001.
    // The sign is not part of the text: -20 gives 20,00. 10000 is still written out, whereas 99999
    // rounds to 1E5.
    const std::pair<float, const char*> cases[] = {
        {1234.6f, "1235"},    {12.346f, "12,35"},  {-0.5f, "0,5000"},    {12346, "12350"}, {-12346, "12340"},
        {-1500.3f, "1500"},   {123.456f, "123,5"}, {1.23456f, "1,235"},  {0, "0,0000"},    {-20, "20,00"},
        {0.00012f, "0,0001"}, {99999, "1E5"},      {123456, "1,2346E5"}, {10000, "10000"}, {9999.7f, "10000"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(AutoFormat(value), QString::fromUtf8(text)) << value;
}

TEST(AutoFormat, PointLocale) {
    CTempHome home(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(AutoFormat(12.346f), QStringLiteral("12.35"));
}

TEST(Pad, DimZerosForTheFreePlaces) {
    EXPECT_EQ(Pad(QString(), 7), QStringLiteral("0000000"));
    // The result is as wide as the field. Four characters of text, the comma included, leave 7 - 4
    // = 3 places for zeros, and blanks stand where the text itself goes. Text longer than the
    // field gives blanks alone.
    EXPECT_EQ(Pad(QStringLiteral("12,5"), 7), QStringLiteral("000    "));
    EXPECT_EQ(Pad(QStringLiteral("-1234,56"), 7), QStringLiteral("       "));
    EXPECT_EQ(Pad(QStringLiteral("1234567"), 7), QStringLiteral("       "));
    EXPECT_EQ(Pad(QStringLiteral("25,0"), 5), QStringLiteral("0    "));
    EXPECT_EQ(Pad(QString(), 12), QStringLiteral("000000000000"));
    EXPECT_EQ(Pad(QStringLiteral("1"), 0), QString());
}

TEST(FormatFixed, LikeThePlatformFixedFormat) {
    CTempHome home(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(FormatFixed(2500, 10, 0), QStringLiteral("2500"));
    EXPECT_EQ(FormatFixed(12.5, 10, 1), QStringLiteral("12.5"));
    // Halves round away from zero, on either side of it.
    EXPECT_EQ(FormatFixed(2.5, 10, 0), QStringLiteral("3"));
    EXPECT_EQ(FormatFixed(-2.5, 10, 0), QStringLiteral("-3"));
    EXPECT_EQ(FormatFixed(0.125, 10, 2), QStringLiteral("0.13"));
    // The second argument limits the significant digits: 1234.5678 is first cut to 1235 and then
    // filled with zeros to two decimals. If the whole part needs more digits than allowed, as
    // 123456 does with 5, the exponent form is used.
    EXPECT_EQ(FormatFixed(1234.5678, 4, 2), QStringLiteral("1235.00"));
    // A negative value that rounds to zero loses its minus sign.
    EXPECT_EQ(FormatFixed(-0.0001, 10, 2), QStringLiteral("0.00"));
    EXPECT_EQ(FormatFixed(0, 10, 3), QStringLiteral("0.000"));
    EXPECT_EQ(FormatFixed(999.99994f, 10, 2), QStringLiteral("1000.00"));
    EXPECT_EQ(FormatFixed(123456, 5, 0), QStringLiteral("1.2346E5"));
    EXPECT_EQ(FormatFixed(std::numeric_limits<double>::quiet_NaN(), 10, 1), QStringLiteral("NAN"));
    EXPECT_EQ(FormatFixed(-std::numeric_limits<double>::infinity(), 10, 1), QStringLiteral("-INF"));
}
