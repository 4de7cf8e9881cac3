/*
 * Feeds byte sequences to CVoltmeterLine::feed() one character at a time and checks which of them
 * come back as readings. The parser keeps a part line between calls and ends it at CR, LF or a
 * fourteenth character; a reading needs exactly thirteen characters that parse as a number once
 * the sixth is taken as the decimal separator. What fails is counted as dropped, and reading goes
 * on with the next line.
 */
#include "core/calibration/voltmeterline.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The part line stays in the parser, so two calls on the same object continue one stream.
std::vector<double> feedAll(CVoltmeterLine& line, const std::string& bytes) {
    std::vector<double> readings;
    for (const char byte : bytes)
        if (const auto value = line.feed(byte))
            readings.push_back(*value);
    return readings;
}

struct LineCase {
    const char* name;
    std::string bytes;
    std::vector<double> readings;
};

class VoltmeterLineTable : public ::testing::TestWithParam<LineCase> {};

TEST_P(VoltmeterLineTable, GivesExactlyTheReadingsOfWellFormedLines) {
    CVoltmeterLine line;
    EXPECT_EQ(feedAll(line, GetParam().bytes), GetParam().readings);
}

// In the fourteen-character cases the last 0 itself ends the line, so a CR after it makes a
// further, empty line. In the case with the exponent the sixth character is the E, which leaves
// 1.25.+01 and no number.
const LineCase kCases[] = {
    {"thirteenThenCr", "+0001.5000000\r", {1.5}},
    {"thirteenThenLf", "-0012.2500000\n", {-12.25}},
    {"crLfGivesOneReading", "+0001.5000000\r\n", {1.5}},
    {"twelveIsDroppedAndTheNextLineRead", "+001.500000\r+0002.0000000\r", {2.0}},
    {"fourteenIsDroppedAndTheNextLineRead", "+00001.5000000\r+0002.0000000\r", {2.0}},
    {"fourteenWithoutTerminatorEndsALine", "+00001.5000000+0003.0000000\r", {3.0}},
    {"sixthCharacterIsTheSeparatorWhateverItIs", "+0002x2500000\r", {2.25}},
    {"aCommaAtTheSixthIsTheSeparatorToo", "+0002,2500000\r", {2.25}},
    {"aPointElsewhereMakesTwoSeparators", "+02.500000000\r", {}},
    {"notANumberIsDroppedAndReadingGoesOn", "OVERLOAD     \r+0004.0000000\r", {4.0}},
    {"theSixthIsReplacedEvenInsideAnExponent", " 1.25E+01    \r", {}},
    {"exponentAfterTheSeparator", "+0001.25E+001\r", {12.5}},
    {"blanksAroundTheNumber", "   12.5      \r", {12.5}},
    {"garbageBeforeALineSpoilsOnlyThatLine",
     std::string("\x01\xff#@+0001.0000000\r+0002.0000000\r", 32),
     {2.0}},
    {"emptyLinesAreDropped", "\r\n\r\n", {}},
    {"hugeExponentIsNoReading", "+0001.0E+9999\r", {}},
    {"signAloneIsNoReading", "+    .       \r", {}},
    {"twoSignsAreNoReading", "+-001.0000000\r", {}},
};

INSTANTIATE_TEST_SUITE_P(Lines, VoltmeterLineTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VoltmeterLine, CountsEndedAndDroppedLines) {
    CVoltmeterLine line;
    feedAll(line, "+0001.5000000\r\n+001.50000\rOVERLOAD     \r");
    // The four ends are the good line, the empty line between CR and LF, the short line and the
    // thirteen characters of OVERLOAD; the last three are dropped.
    EXPECT_EQ(line.lines(), 4u);
    EXPECT_EQ(line.dropped(), 3u);
}

TEST(VoltmeterLine, ResetForgetsAPartLine) {
    CVoltmeterLine line;
    feedAll(line, "+0001.5");
    line.reset();
    EXPECT_EQ(feedAll(line, "+0003.0000000\r"), std::vector<double>{3.0});
}

TEST(VoltmeterLine, AnEndlessStreamWithoutTerminatorsNeverGrowsTheLine) {
    CVoltmeterLine line;
    for (int i = 0; i < 10000; ++i)
        line.feed('7');
    EXPECT_EQ(line.lines(), 10000u / 14u);
    // 10000 is 714 times 14 plus 4, so ten x complete the part line and the good line starts on a
    // fresh one.
    EXPECT_EQ(feedAll(line, std::string(10000 % 14 == 0 ? 0 : 14 - 10000 % 14, 'x') + "+0001.0000000\r"),
              std::vector<double>{1.0});
}

} // namespace
