/*
 * Checks how AppLocale formats and parses numbers under different locales, and the date and time
 * formats it offers. The locale is static state shared by all callers, so each test sets the one
 * it needs and resets it at the end. The checks are EXPECTs, which do not leave the test early and
 * so let that reset run.
 */
#include "core/platform/applocale.h"

#include "support/temphome.h"

#include <gtest/gtest.h>

#include <string>

struct RealCase {
    double value;
    const char* russian;
    const char* english;
};

class FormatRealTest : public ::testing::TestWithParam<RealCase> {};

TEST_P(FormatRealTest, GeneralFormatWithFifteenDigits) {
    const RealCase c = GetParam();
    AppLocale::set(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(AppLocale::formatReal(c.value).toStdString(), c.russian);
    AppLocale::set(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(AppLocale::formatReal(c.value).toStdString(), c.english);
    AppLocale::reset();
}

// 0.2f widened to double is not 0.2, and fifteen significant digits show it: 0.200000002980232.
// Small values stay in plain notation at 0.00001 but take an exponent at 1.5E-7, and exponents
// carry no plus sign. Tests are named by index because the values contain characters that gtest
// names do not allow.
INSTANTIATE_TEST_SUITE_P(
    Values, FormatRealTest,
    ::testing::Values(RealCase{static_cast<double>(0.2f), "0,200000002980232", "0.200000002980232"},
                      RealCase{0.5, "0,5", "0.5"}, RealCase{60, "60", "60"},
                      RealCase{-2.25, "-2,25", "-2.25"}, RealCase{0.00001, "0,00001", "0.00001"},
                      RealCase{1e20, "1E20", "1E20"}, RealCase{1.5e-7, "1,5E-7", "1.5E-7"},
                      RealCase{0, "0", "0"}),
    [](const ::testing::TestParamInfo<RealCase>& info) { return "case" + std::to_string(info.index); });

// parseReal is strict: the other locale's decimal mark is refused, not read as a group separator.
// Empty text and words give no value.
TEST(AppLocale, ParseAcceptsOnlyTheLocaleSeparator) {
    AppLocale::set(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_FALSE(AppLocale::parseReal(QStringLiteral("0,5")).has_value());
    EXPECT_EQ(AppLocale::parseReal(QStringLiteral("0.5")), 0.5);
    AppLocale::set(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(AppLocale::parseReal(QStringLiteral("0,5")), 0.5);
    EXPECT_FALSE(AppLocale::parseReal(QStringLiteral("0.5")).has_value());
    EXPECT_FALSE(AppLocale::parseReal(QStringLiteral("")).has_value());
    EXPECT_FALSE(AppLocale::parseReal(QStringLiteral("abc")).has_value());
    AppLocale::reset();
}

TEST(AppLocale, ATypedNumberTakesEitherDecimalMarkUnderAnyLocale) {
    // One comma or one point is the decimal mark, so "1,5e2" is 150, and blanks around the number
    // are ignored. Text with two marks, as in "1,234.5", is refused rather than guessed at, and so
    // is a number followed by a unit.
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"2,5", 2.5},
        {"2.5", 2.5},
        {"123,5", 123.5},
        {" -0.25 ", -0.25},
        {"60", 60.0},
        {"1e3", 1000.0},
        {"1,5e2", 150.0},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"1,234.5", std::nullopt},
        {"1.234,5", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1,,5", std::nullopt},
        {"2,5 Н", std::nullopt},
    };
    // English groups thousands with a comma and German with a point, so a parser that followed the
    // locale could take "123,5" or "2.5" for a grouped number.
    const QLocale locales[] = {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                               QLocale(QLocale::Russian, QLocale::Russia),
                               QLocale(QLocale::German, QLocale::Germany)};
    for (const QLocale& locale : locales) {
        AppLocale::set(locale);
        for (const auto& c : cases)
            EXPECT_EQ(AppLocale::parseTypedReal(QString::fromUtf8(c.text)), c.value)
                << c.text << " under " << locale.name().toStdString();
    }
    AppLocale::reset();
}

TEST(AppLocale, DateAndTimeFormats) {
    AppLocale::set(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(AppLocale::decimalSeparator(), QLatin1Char(','));
    EXPECT_FALSE(AppLocale::shortDateFormat().isEmpty());
    // In Qt time formats t stands for the time zone, which the long format must not show.
    EXPECT_FALSE(AppLocale::longTimeFormat().contains(QLatin1Char('t')));
    AppLocale::reset();
}
