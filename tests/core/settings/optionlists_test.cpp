/*
 * Checks how stored option values and positions in the option lists are turned into each other,
 * for averaging periods and for filter codes. The two directions fail differently: an unknown
 * value gives position -1, while an unknown position gives a usable value, 1 second or code 1. The
 * texts shown in the lists are checked against the same positions. The recorded form of the filter
 * list is state shared between calls, the other functions are checked by their results alone.
 */
#include "core/settings/optionlists.h"

#include <limits>
#include <utility>

#include <gtest/gtest.h>

namespace {

TEST(OptionLists, PeriodToIndexWithinOneHundredth) {
    // Rounding in single precision decides the edges of the tolerance: 0.21f lies slightly less
    // than 0.01 above 0.2f and still matches, 0.19f lies slightly more than 0.01 below it and does
    // not.
    const std::pair<float, int> cases[] = {
        {0.2f, 0},   {0.5f, 1},  {1.0f, 2},   {2.0f, 3},  {4.0f, 4},  {8.0f, 5},   {10.0f, 6},
        {0.205f, 0}, {0.21f, 0}, {0.19f, -1}, {3.0f, -1}, {0.0f, -1}, {-1.0f, -1}, {9.995f, 6},
    };
    for (const auto& [seconds, index] : cases)
        EXPECT_EQ(PeriodToIndex(seconds), index) << seconds;
}

TEST(OptionLists, IndexToPeriodFallsBackToOneSecond) {
    const std::pair<int, float> cases[] = {{0, 0.2f}, {1, 0.5f},  {2, 1.0f},  {3, 2.0f}, {4, 4.0f},
                                           {5, 8.0f}, {6, 10.0f}, {-1, 1.0f}, {7, 1.0f}};
    for (const auto& [index, seconds] : cases)
        EXPECT_EQ(IndexToPeriod(index), seconds) << index;
    // Ties the list texts to the periods: an entry without a period of its own would fall back to
    // 1 second, come back as position 2 and fail here.
    for (int i = 0; i < PeriodListEntries().size(); ++i)
        EXPECT_EQ(PeriodToIndex(IndexToPeriod(i)), i);
    EXPECT_EQ(PeriodListEntries(), (QStringList{"0,2", "0,5", "1", "2", "4", "8", "10"}));
}

TEST(OptionLists, TheLibraryGetsAnAveragingPeriodTheListHasRoomFor) {
    // A period within 0.2 to 10 passes even if the list does not hold it, such as 3. The float
    // 0.2f is a little above the double 0.2 and so comes back widened, not replaced by the bound.
    // NaN gives the lower bound.
    const std::pair<float, double> cases[] = {
        {0.0f, 0.2},   {-1.0f, 0.2}, {0.05f, 0.2}, {std::numeric_limits<float>::quiet_NaN(), 0.2},
        {0.2f, 0.2f},  {3.0f, 3.0},  {10.0f, 10.0}, {11.0f, 10.0},
        {std::numeric_limits<float>::infinity(), 10.0}, {-std::numeric_limits<float>::infinity(), 0.2},
    };
    for (const auto& [stored, given] : cases)
        EXPECT_EQ(BoundedAveragingPeriod(stored), given) << stored;
}

TEST(OptionLists, FilterCodesAndPositions) {
    // Codes do not follow the order of the list: position 0 is code 2 (100 Hz), position 1 is code
    // 1 (1000 Hz), position 2 is code 3 (no filter).
    const std::pair<int, int> codeToIndex[] = {{2, 0}, {1, 1}, {3, 2}, {0, -1}, {7, -1}, {-1, -1}};
    for (const auto& [code, index] : codeToIndex)
        EXPECT_EQ(FilterCodeToIndex(code), index) << code;
    const std::pair<int, int> indexToCode[] = {{0, 2}, {1, 1}, {2, 3}, {-1, 1}, {3, 1}};
    for (const auto& [index, code] : indexToCode)
        EXPECT_EQ(IndexToFilterCode(index), code) << index;
}

TEST(OptionLists, FilterNamesUseTheLanguageWords) {
    EXPECT_EQ(FilterName(2, "Hz", "None"), QStringLiteral("100 Hz"));
    EXPECT_EQ(FilterName(1, "Гц", "Нет"), QStringLiteral("1000 Гц"));
    EXPECT_EQ(FilterName(3, "Hz", "None"), QStringLiteral("None"));
    // The word for an unknown code is fixed and does not come from the words passed in.
    EXPECT_EQ(FilterName(7, "Hz", "None"), QStringLiteral("неизвестный"));
}

TEST(OptionLists, FilterListForms) {
    EXPECT_EQ(FilterListEntries(FilterListForm::Short, "Гц", "Нет"), (QStringList{"100 Гц", "1000 Гц"}));
    EXPECT_EQ(FilterListEntries(FilterListForm::Full, "Hz", "None"),
              (QStringList{"100 Hz", "1000 Hz", "None"}));
    EXPECT_TRUE(FilterListEntries(FilterListForm::None, "Hz", "None").isEmpty());
    // Every entry of the full list is the name of the code at its position.
    const QStringList full = FilterListEntries(FilterListForm::Full, "Hz", "None");
    for (int i = 0; i < full.size(); ++i)
        EXPECT_EQ(FilterName(IndexToFilterCode(i), "Hz", "None"), full[i]);

    // This holds only while nothing in the same process has recorded another form, so the test
    // puts None back at its end.
    EXPECT_EQ(RecordedFilterListForm(), FilterListForm::None);
    RecordFilterListForm(FilterListForm::Full);
    EXPECT_EQ(RecordedFilterListForm(), FilterListForm::Full);
    RecordFilterListForm(FilterListForm::None);
}

TEST(OptionLists, SelectionSurvivesARefillOnlyWhenThePositionStillExists) {
    EXPECT_EQ(ReselectedPosition(1, 2), 1);
    EXPECT_EQ(ReselectedPosition(2, 2), -1); // full list's no-filter entry, short list refilled
    EXPECT_EQ(ReselectedPosition(2, 3), 2);
    EXPECT_EQ(ReselectedPosition(-1, 3), -1);
}

} // namespace
