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
    EXPECT_EQ(&CurrentColors(), &CurrentColors());
}
