/*
 * Holds FormatFixed and FormatFixedField to the output of snprintf with "%*.*f", byte for byte.
 * The same value goes through both, and the strings are compared for hand-picked edge cases and
 * for random values from seeded generators. FormatFixed takes width and decimals at run time,
 * while FormatFixedField has them as template arguments, so its shapes are listed one by one. A
 * few results are also spelled out as text.
 */
#include "core/datafile/fixedformat.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// The reference result. 512 characters are ample: the largest float has 39 digits before the
// point, and the shapes used here add at most a sign, a point and nine decimals.
std::string viaPrintf(float value, int width, int decimals) {
    char text[512];
    std::snprintf(text, sizeof text, "%*.*f", width, decimals, static_cast<double>(value));
    return text;
}

std::string viaFormatFixed(float value, int width, int decimals) {
    char text[kFixedFormatMaxChars + 64];
    // The returned pointer marks the end of the text, so the string is built from the range and no
    // terminator is relied on.
    const char* end = FormatFixed(text, value, width, decimals);
    return std::string(static_cast<const char*>(text), end);
}

struct Shape {
    int width;
    int decimals;
};

// Besides ordinary columns there are shapes without padding or point ({0, 0}) and shapes narrower
// than their shortest number: {1, 2} needs four characters even for 0.00.
const std::vector<Shape> kShapes = {{8, 3}, {10, 1}, {12, 1}, {14, 1}, {0, 0}, {1, 2}, {20, 9}, {3, 5}};

std::vector<float> specialValues() {
    constexpr float inf = std::numeric_limits<float>::infinity();
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 0.05f,
                                 -0.05f,
                                 0.25f,
                                 0.35f,
                                 2.5f,
                                 12.5f,
                                 150.0f,
                                 196.3f,
                                 12.25f,
                                 12.35f,
                                 -12.25f,
                                 0.0005f,
                                 0.0015f,
                                 2.0005f,
                                 1e-9f,
                                 -1e-9f,
                                 0.95f,
                                 9.95f,
                                 99.95f,
                                 999.9995f,
                                 1e7f,
                                 16777216.0f,
                                 16777217.0f,
                                 1e12f,
                                 9.1e12f,
                                 1e15f,
                                 3e16f,
                                 1e20f,
                                 -1e30f,
                                 std::numeric_limits<float>::max(),
                                 -std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::min(),
                                 std::numeric_limits<float>::denorm_min(),
                                 inf,
                                 -inf,
                                 std::numeric_limits<float>::quiet_NaN(),
                                 -std::numeric_limits<float>::quiet_NaN()};
    // Where the units of one to nine decimals outgrow 32 bits, and where rounding adds a digit in
    // front of the point.
    for (const float v : {399999968.0f, 400000000.0f, 429496736.0f, 39999.996f, 40000.0f, 3.9999998f, 4.0f,
                          4.2949677f, 9999.9995f, 99999.95f, -9999.9995f, 0.9999999f, -0.99999994f})
        values.push_back(v);
    // Exact binary ties at every shape's last decimal: k + 0.5 units, representable as floats.
    for (int k = 0; k < 40; ++k) {
        // Aimed at one decimal: k = 2 gives 0.25, exactly halfway between 0.2 and 0.3, while k = 0
        // gives the float nearest to 0.05, just beside the halfway point.
        values.push_back((k + 0.5f) / 10.0f);
        // Halfway at no decimals, as 2.5 is between 2 and 3.
        values.push_back(static_cast<float>(k) + 0.5f);
        // Halfway at one decimal on the negative side, as -12.25 is between -12.2 and -12.3.
        values.push_back(-(static_cast<float>(k) + 0.25f));
        // For odd k, halfway at two decimals: 0.125 lies between 0.12 and 0.13.
        values.push_back(static_cast<float>(k) * 0.125f);
    }
    return values;
}

} // namespace

TEST(FixedFormat, MatchesPrintfOnSpecialValues) {
    // printf takes its decimal point from the locale. Under one with a comma the comparisons would
    // fail for a reason unrelated to the formatter, so the test stops here first.
    ASSERT_STREQ(std::localeconv()->decimal_point, ".");
    for (const float v : specialValues()) {
        for (const Shape s : kShapes)
            ASSERT_EQ(viaFormatFixed(v, s.width, s.decimals), viaPrintf(v, s.width, s.decimals))
                << v << " %" << s.width << "." << s.decimals << "f";
    }
}

TEST(FixedFormat, MatchesPrintfOnRandomValues) {
    // A fixed seed makes a failure repeatable with the same standard library.
    std::mt19937 random(20261218);
    std::uniform_int_distribution<std::uint32_t> bits;
    std::uniform_real_distribution<float> moderate(-20000.0f, 20000.0f);
    // Divided by 1000 with 0.0005 added, 1234 gives about 1.2345, next to a tie at three decimals;
    // divided by 100 with 0.05 added, 1230 gives about 12.35, next to a tie at one.
    std::uniform_int_distribution<int> milli(-5000000, 5000000);
    for (int i = 0; i < 40000; ++i) {
        // Any bit pattern, everyday magnitudes, and values near decimal ties.
        const float values[] = {std::bit_cast<float>(bits(random)), moderate(random),
                                static_cast<float>(milli(random)) / 1000.0f + 0.0005f,
                                static_cast<float>(milli(random)) / 100.0f + 0.05f};
        for (const float v : values) {
            for (const Shape s : kShapes)
                ASSERT_EQ(viaFormatFixed(v, s.width, s.decimals), viaPrintf(v, s.width, s.decimals))
                    << std::bit_cast<std::uint32_t>(v) << " %" << s.width << "." << s.decimals << "f";
        }
    }
}

TEST(FixedFormat, WideNumbersTakeTheRoomTheyNeed) {
    // Width is a minimum: the ten characters are written in full although the field is eight wide.
    EXPECT_EQ(viaFormatFixed(123456.789f, 8, 3), "123456.789");
    // The value rounds to zero but keeps its minus sign, as with printf.
    EXPECT_EQ(viaFormatFixed(-0.04f, 10, 1), "      -0.0");
    EXPECT_EQ(viaFormatFixed(std::numeric_limits<float>::quiet_NaN(), 8, 3), "     nan");
    EXPECT_EQ(viaFormatFixed(-std::numeric_limits<float>::infinity(), 14, 1), "          -inf");
}

// The table columns' own formatter gives FormatFixed's bytes (and so printf's) for every value,
// those that fit their field and those that do not.
template <int Width, int Decimals>
void ExpectFieldMatchesPrintf(const std::vector<float>& values) {
    for (const float v : values) {
        char text[kFixedFormatMaxChars + 64];
        const char* end = FormatFixedField<Width, Decimals>(text, v);
        // A failed ASSERT leaves only this helper, so the test goes on to the next shape. The
        // message gives the bit pattern because a printed decimal may not identify the float.
        ASSERT_EQ(std::string(static_cast<const char*>(text), end), viaPrintf(v, Width, Decimals))
            << std::bit_cast<std::uint32_t>(v) << " %" << Width << "." << Decimals << "f";
    }
}

TEST(FixedFormat, TableFieldsMatchPrintf) {
    std::vector<float> values = specialValues();
    std::mt19937 random(20261219);
    std::uniform_int_distribution<std::uint32_t> bits;
    // Wide enough to overflow the narrower fields: "%8.3f" holds positive values up to 9999.999.
    std::uniform_real_distribution<float> moderate(-120000.0f, 120000.0f);
    for (int i = 0; i < 40000; ++i) {
        values.push_back(std::bit_cast<float>(bits(random)));
        values.push_back(moderate(random));
    }
    // Around the widths: 9999.9995 s is the last time that fits "%8.3f" after rounding.
    for (const float v : {9999.999f, 9999.9995f, 10000.0f, -999.999f, -999.9995f, 99999999.0f, -9999999.0f,
                          999999999999.0f, 99999.95f, -99999.95f})
        values.push_back(v);
    // -999.9995f is stored as about -999.99951, which rounds to -1000.000 and needs nine
    // characters in this eight-wide field, so the digit gained by rounding must count towards the
    // width.
    ExpectFieldMatchesPrintf<8, 3>(values);
    ExpectFieldMatchesPrintf<10, 1>(values);
    ExpectFieldMatchesPrintf<12, 1>(values);
    ExpectFieldMatchesPrintf<14, 1>(values);
    ExpectFieldMatchesPrintf<10, 5>(values);
    ExpectFieldMatchesPrintf<3, 0>(values);
    ExpectFieldMatchesPrintf<16, 9>(values);
}
