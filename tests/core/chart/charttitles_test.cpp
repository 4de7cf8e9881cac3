/*
 * Checks the axis titles of the chart, which join a quantity and a unit with a comma and a space.
 */
#include "core/chart/charttitles.h"

#include <gtest/gtest.h>

namespace {

TEST(ChartTitlesTest, TorqueTitleIsQuantityAndUnit) {
    EXPECT_EQ(Chart::TorqueAxisTitle({QStringLiteral("Крутящий момент"), QStringLiteral("Нм"), 1}),
              QStringLiteral("Крутящий момент, Нм"));
    // Empty parts are not special: the separator remains.
    EXPECT_EQ(Chart::TorqueAxisTitle({}), QStringLiteral(", "));
}

// Counted from мкВт as 0, the unit stands at the scale plus one, held within 0 to 4: scale 1 gives
// 2, which is Вт, and scale 7 gives 4.
TEST(ChartTitlesTest, PowerTitleTakesTheUnitOneAboveTheScale) {
    const struct {
        int unitScale;
        const char* title;
    } cases[] = {
        {0, "Мощность, мВт"},
        {1, "Мощность, Вт"},
        {2, "Мощность, кВт"},
        {-1, "Мощность, мкВт"},
        {3, "Мощность, МВт"},
        // Scales from a damaged file stay inside the table.
        {7, "Мощность, МВт"},
        {-5, "Мощность, мкВт"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Chart::PowerAxisTitle(c.unitScale), QString::fromUtf8(c.title)) << c.unitScale;
}

} // namespace
