#include "core/theme/currentcolors.h"

#include <gtest/gtest.h>

TEST(CurrentColors, BuiltInThemeInTheOrderOthersIndexIt) {
    const SCurrentColors colors;
    EXPECT_EQ(colors[0], 0xFF000080u); // first graph 0, 0, 128
    EXPECT_EQ(colors[1], 0xFF000000u);
    EXPECT_EQ(colors[2], 0xFF004000u);
    EXPECT_EQ(colors[3], 0xFF00FF00u);
    EXPECT_EQ(colors[4], 0xFFFF0000u); // alarm
    EXPECT_EQ(colors[5], 0xFF00FF00u); // lit digit
    EXPECT_EQ(colors[6], 0xFF3F3F3Fu); // unlit digit 63, 63, 63
}

// The colours in force are one value for the whole process: a change made through one call is what
// the next call sees, and a default-made set is not touched by it.
TEST(CurrentColors, AChangeIsSeenByEveryLaterCall) {
    const SCurrentColors saved = CurrentColors();
    CurrentColors().Alarm = 0xFF123456u;
    EXPECT_EQ(CurrentColors()[4], 0xFF123456u);
    EXPECT_EQ(SCurrentColors{}[4], 0xFFFF0000u);
    CurrentColors() = saved;
    EXPECT_EQ(CurrentColors()[4], saved[4]);
}
