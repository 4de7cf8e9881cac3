/*
 * Checks the conversion between QDateTime and a fractional day count in both directions.
 */
#include "core/platform/oledate.h"

#include <gtest/gtest.h>

TEST(OleDate, KnownValues) {
    EXPECT_DOUBLE_EQ(ToOleDate(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    // 1 January 1900 is two days after 30 December 1899, and 18:00 is 18/24 = 0.75 of a day.
    EXPECT_DOUBLE_EQ(ToOleDate(QDateTime(QDate(1900, 1, 1), QTime(18, 0))), 2.75);
    EXPECT_DOUBLE_EQ(ToOleDate(QDateTime(QDate(2024, 12, 1), QTime(12, 0))), 45627.5);
}

TEST(OleDate, RoundTripToTheMillisecond) {
    const QDateTime t(QDate(2026, 12, 18), QTime(13, 45, 7, 123));
    EXPECT_EQ(FromOleDate(ToOleDate(t)), t);
}

TEST(OleDate, GarbageGivesInvalid) {
    EXPECT_FALSE(FromOleDate(std::numeric_limits<double>::quiet_NaN()).isValid());
    EXPECT_FALSE(FromOleDate(1e300).isValid());
}
