/*
 * Checks how a statistics table becomes tab-separated text and how one number is rounded. Each
 * test sets the application locale first, since neither formatting call takes a locale and the
 * decimal mark follows that shared setting.
 */
#include "core/chart/statisticstext.h"

#include <QLocale>

#include <gtest/gtest.h>

#include "core/platform/applocale.h"

namespace {

class StatisticsTextTest : public ::testing::Test {
protected:
    // The locale outlives a test, so without this reset the next one would start with it.
    void TearDown() override { AppLocale::reset(); }

    static QString table() {
        const Chart::SStatisticsColumns columns{QStringLiteral("Величина"), QStringLiteral("Минимум"),
                                                QStringLiteral("Максимум"), QStringLiteral("Среднее"),
                                                QStringLiteral("СКЗ"),      QStringLiteral("Отсчётов")};
        // The count is the first field here but the last cell in the text. The second row has a
        // tab inside its name, which must come out as a space, and no data, which gives four blank
        // cells and a 0.
        const Chart::SStatisticsRow rows[] = {
            {QStringLiteral("Крутящий момент, Нм"), {3, -1.5, 1234.5678, 2.25, 1000.125}},
            {QStringLiteral("Частота вращения,\tоб/мин"), {}},
        };
        return Chart::StatisticsClipboardText(QStringLiteral("Участок, сек"), 1.25, 12, columns, rows);
    }
};

TEST_F(StatisticsTextTest, RussianLocaleGivesDecimalCommasAndNoGroupSeparators) {
    AppLocale::set(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(table(), QStringLiteral("Участок, сек\t1,25\t12\n"
                                      "Величина\tМинимум\tМаксимум\tСреднее\tСКЗ\tОтсчётов\n"
                                      "Крутящий момент, Нм\t-1,5\t1234,568\t2,25\t1000,125\t3\n"
                                      "Частота вращения, об/мин\t\t\t\t\t0\n"));
}

TEST_F(StatisticsTextTest, EnglishLocaleGivesDecimalPoints) {
    AppLocale::set(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString text = table();
    EXPECT_TRUE(text.contains(QStringLiteral("\t-1.5\t1234.568\t2.25\t1000.125\t3\n"))) << text.toStdString();
    // Looks for ",5" before a tab, as -1,5 would give; a bare comma would also match the titles.
    EXPECT_FALSE(text.contains(QLatin1Char(',') + QStringLiteral("5\t")));
}

TEST_F(StatisticsTextTest, NumbersKeepTheirDigitsAndAreShownWholeWhenTheyHaveMore) {
    AppLocale::set(QLocale(QLocale::Russian, QLocale::Russia));
    // Five significant digits are asked for, yet whole digits are kept: 105930.4 stays 105930,
    // while 1234.5678 becomes 1234,6.
    const std::pair<double, const char*> cases[] = {
        {105930.4, "105930"},
        {-3600123.6, "-3600124"},
        {1234.5678, "1234,6"},
        {0.012345678, "0,012346"},
        {0, "0"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(Chart::FormatStatistic(value, 5), QString::fromUtf8(text)) << value;
}

TEST_F(StatisticsTextTest, EveryLineHoldsTheSameNumberOfCellsAsTheTitles) {
    AppLocale::set(QLocale(QLocale::Russian, QLocale::Russia));
    const QStringList lines = table().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    // The range line has only two tabs, so the loop starts at the titles.
    for (int i = 1; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].count(QLatin1Char('\t')), 5) << lines[i].toStdString();
}

} // namespace
