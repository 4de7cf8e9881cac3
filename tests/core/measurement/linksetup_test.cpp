/*
 * Checks that LinkOptionsFrom bounds the averaging period taken from the settings, passes the
 * filter code and temperature period on unchanged, and leaves the settings as they were.
 */
#include "core/measurement/linksetup.h"

#include <gtest/gtest.h>

#include "core/settings/settings.h"

TEST(LinkSetupTest, TheAveragingPeriodOfTheSettingsIsBoundedForTheLibrary) {
    SProgramOptions options;
    options.TypeFilter = 2;
    options.PeriodTemp = 4.0f;
    // 0 is raised to 0.2 and 1000 lowered to 10, while 0.5 passes through, being exact in float
    // and double alike.
    const std::pair<float, double> cases[] = {{0.0f, 0.2}, {0.5f, 0.5}, {1000.0f, 10.0}};
    for (const auto& [stored, given] : cases) {
        options.PeriodMomentSec = stored;
        const SLinkOptions link = LinkOptionsFrom(options);
        EXPECT_EQ(link.AveragingSeconds, given) << stored;
        EXPECT_EQ(link.FilterCode, 2);
        EXPECT_EQ(link.TemperatureSeconds, 4.0f);
        // The record itself keeps the stored value.
        EXPECT_EQ(options.PeriodMomentSec, stored);
    }
}
