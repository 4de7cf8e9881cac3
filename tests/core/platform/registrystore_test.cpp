// The registry store's text read as plain strings: what the settings engine writes reads back the
// same, typed values ("@Variant(...)") are no values, and every value is checked against its range.
#include "core/platform/registry.h"
#include "core/platform/registrystore.h"
#include "core/platform/storedranges.h"
#include "core/theme/colorthemes.h"
#include "core/theme/themeindex.h"
#include "support/temphome.h"

#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

using RegistryStoreTest = CTempHomeTest;

// Strings the engine has to quote or escape, and plain ones.
const QStringList& AwkwardStrings() {
    // Built once, so the returned reference stays valid and index i names the same string wherever
    // the list is used.
    static const QStringList strings = {
        QStringLiteral("/home/u/a.tzu"),
        QStringLiteral("/home/u/Стенд 1/опыт.tzu"),
        QStringLiteral("a, b; c = d"),
        QStringLiteral("  blanks around  "),
        QStringLiteral("\"quoted\" \\x"),
        QStringLiteral("@at the start"),
        QStringLiteral("@Variant(x)"),
        QString(QChar(u'\0')) + QStringLiteral("1f tab\tend\n"),
        QStringLiteral("\x01\x1f"
                       "abc"),
        QString(),
        QStringLiteral("12345"),
        QStringLiteral("-2147483648"),
    };
    return strings;
}

} // namespace

// The whole map is compared, so a value that should have been dropped fails the case just as a
// missing one does.
TEST(RegistryStoreText, ValuesReadAsPlainStrings) {
    struct Case {
        const char* text;
        // Keys of the [General] section carry no prefix; those of other sections are written as
        // section/key.
        RegistryValues expected;
    };
    // In the escape case \x41 gives A, followed by a tab, a quote, a backslash and z, while
    // unquoted text ends at the semicolon and loses its trailing blanks. [%General] names a real
    // group called General, so its key becomes General/k; [general] is the default section
    // whatever its letter case, so its key is plain k. Of two lines for the same key the later
    // wins, and a line without a name or an equals sign gives nothing.
    const Case cases[] = {
        {"[General]\nLeft=10\nRecentFile1=/home/u/a b.tzu  \n",
         {{"Left", "10"}, {"RecentFile1", "/home/u/a b.tzu"}}},
        {"[General]\r\nA=\"a, b\"\r\nB=\\x41\\t\\\"\\\\z\r\nC=x ; comment\r\n",
         {{"A", "a, b"}, {"B", "A\t\"\\z"}, {"C", "x"}}},
        {"[General]\nA=@@at\nB=@String(s)\nC=@plain\n", {{"A", "@at"}, {"B", "s"}, {"C", "@plain"}}},
        // Typed values and lists are no values; the others stay.
        {"[General]\nLeft=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\nTop=7\nW=@ByteArray(x)\nH=1, 2\n",
         {{"Top", "7"}}},
        {"; note\n[Group]\nk=v\n[%General]\nk=w\n[general]\nk=x\nbroken line\n=no name\n",
         {{"Group/k", "v"}, {"General/k", "w"}, {"k", "x"}}},
        {"[General]\nA=\"long \\\nline\"\nA=last\n", {{"A", "last"}}},
        {"", {}},
    };
    // Taking the length with strlen is enough, because a \\0 in the table is a backslash and a
    // digit, not a zero byte.
    for (const Case& c : cases)
        EXPECT_EQ(ParseRegistryStore(QByteArrayView(c.text, static_cast<qsizetype>(std::strlen(c.text)))),
                  c.expected)
            << c.text;
}

TEST_F(RegistryStoreTest, WhatTheSettingsEngineWritesReadsBackTheSameAndTheOtherWayRound) {
    RegistryValues values;
    {
        // The scope matters: QSettings writes its pending values when it is destroyed, and the
        // file is read right after.
        QSettings engine(home.registryPath(), QSettings::IniFormat);
        for (qsizetype i = 0; i < AwkwardStrings().size(); ++i) {
            engine.setValue(QStringLiteral("S%1").arg(i), AwkwardStrings()[i]);
            values[QStringLiteral("S%1").arg(i)] = AwkwardStrings()[i];
        }
        // The engine is handed a number, but the store knows text, so "790" is expected.
        engine.setValue(QStringLiteral("Width"), 790);
        values[QStringLiteral("Width")] = QStringLiteral("790");
        // The slash makes the engine open a [Group] section, and the parser has to join the two
        // parts again.
        engine.setValue(QStringLiteral("Group/Inner"), QStringLiteral("g"));
        values[QStringLiteral("Group/Inner")] = QStringLiteral("g");
    }
    QFile file(home.registryPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(ParseRegistryStore(file.readAll()), values);
    file.close();

    // The other way round: our own parser reads the encoded text first, then the engine does. A
    // second file name keeps the engine from answering out of what it may still hold for the
    // first.
    const QByteArray encoded = EncodeRegistryStore(values);
    EXPECT_EQ(ParseRegistryStore(encoded), values);
    home.write(QStringLiteral("other.ini"), encoded);
    const QSettings engine(home.file(QStringLiteral("other.ini")), QSettings::IniFormat);
    // Qt counts a null QString equal to an empty one, so the empty string in the list needs no
    // separate check.
    for (const auto& [key, value] : values)
        EXPECT_EQ(engine.value(key).toString(), value) << key.toStdString();
}

TEST(RegistryStoreText, IntegersAreDecimalWithin32Bits) {
    // Blanks around the number and a plus sign are accepted. 2147483648 is one more than 32 signed
    // bits hold and gives no value, instead of wrapping round to the minimum.
    const std::pair<const char*, std::optional<qint32>> cases[] = {
        {"0", 0},
        {" -2147483648 ", std::numeric_limits<qint32>::min()},
        {"+17", 17},
        {"2147483648", std::nullopt},
        {"", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"12 3", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParseStoredInt(QString::fromLatin1(text)), expected) << text;
}

// A planted typed value is never decoded: as a number it is none, the values beside it read, and
// the next write keeps them and drops it.
TEST_F(RegistryStoreTest, ATypedValueIsNoValueAndTheOthersSurviveAWrite) {
    home.write(QStringLiteral("registry.ini"),
               "[General]\nLeft=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\nTop=60\n"
               "RecentFile1=@Variant(\\0\\0\\0\\n\\0\\0\\0\\x6\\0/\\0x\\0y)\n");
    {
        // The reading key is closed before the writing one opens, so the first half sees the
        // planted file as it was before the rewrite.
        const CRegistryKey key = CRegistryKey::openReadOnly();
        ASSERT_TRUE(key.isOpen());
        EXPECT_EQ(key.readInt(QStringLiteral("Left")), std::nullopt);
        EXPECT_EQ(key.readString(QStringLiteral("RecentFile1")), std::nullopt);
        EXPECT_EQ(key.readInt(QStringLiteral("Top")), 60);
    }
    {
        CRegistryKey key = CRegistryKey::openOrCreate();
        ASSERT_TRUE(key.isOpen());
        key.writeInt(QStringLiteral("Width"), 780);
        ASSERT_TRUE(key.flush());
    }
    const QByteArray text = home.read(QStringLiteral("registry.ini"));
    // The raw text has to be searched too: the parser skips typed values, so its result alone
    // would not show one still lying in the file.
    EXPECT_FALSE(text.contains("@Variant")) << text.constData();
    EXPECT_EQ(ParseRegistryStore(text), (RegistryValues{{"Top", "60"}, {"Width", "780"}}));
}

TEST(StoredRanges, APlacementIsKeptOnlyWhereItFitsAScreen) {
    // The screens lie side by side: the first covers columns 0 to 1279 and rows 0 to 799, the
    // second columns 1280 to 3199 and rows 0 to 1079.
    const QList<QRect> screens = {QRect(0, 0, 1280, 800), QRect(1280, 0, 1920, 1080)};
    // Supplies the parts of a stored placement that are out of range. Left and top are replaced
    // separately: a bad left gives 245 and keeps the stored top of 60.
    const QRect current(245, 105, 790, 590);
    const QSize minimum(600, 400);
    constexpr qint32 kMin = std::numeric_limits<qint32>::min();
    constexpr qint32 kMax = std::numeric_limits<qint32>::max();
    struct Case {
        StoredRange::SPlacement stored;
        QRect expected; // a null rectangle: centred on the first screen at the size below
        QSize size;
    };
    // 1900 by 1000 is too big for the first screen but fits the second, and is kept although its
    // right edge, 1400 + 1900 - 1 = 3299, lies past that screen's last column. The frame at 1270,
    // 1075 shows just rows 1075 to 1079 there, too little to keep its position, so its size
    // survives and it is centred.
    const Case cases[] = {
        {{50, 60, 780, 520}, QRect(50, 60, 780, 520), {}},
        {{1400, 100, 1900, 1000}, QRect(1400, 100, 1900, 1000), {}}, // on the second, larger screen
        {{kMin, 60, 780, 520}, QRect(245, 60, 780, 520), {}},        // far out: the current position
        {{50, kMax, 780, 520}, QRect(50, 105, 780, 520), {}},
        {{50, 60, -1, 99999999}, QRect(50, 60, 790, 590), {}}, // sizes out of range: the current ones
        {{50, 60, 100000, 100000}, QRect(50, 60, 790, 590), {}},
        {{50, 60, 599, 399}, QRect(50, 60, 790, 590), {}},     // below the window's minimum
        {{-20000, 30000, 780, 520}, QRect(), QSize(780, 520)}, // on no screen
        {{1270, 1075, 780, 520}, QRect(), QSize(780, 520)},    // a strip of 5 pixels shows
        {{kMin, kMin, kMin, kMin}, current, {}},
        {{kMax, kMax, kMax, kMax}, current, {}},
        {{}, current, {}},
    };
    for (const Case& c : cases) {
        const QRect frame = StoredRange::PlacedFrame(c.stored, current, minimum, screens);
        if (c.expected.isNull()) {
            EXPECT_EQ(frame.size(), c.size);
            // QRect halves the sum of its inclusive edges and rounds down, so the first screen's
            // centre is (639, 399).
            EXPECT_EQ(frame.center(), screens[0].center());
        } else {
            EXPECT_EQ(frame, c.expected);
        }
    }
}

TEST(StoredRanges, IndexesAndTextsOutsideTheirRangeAreNoValues) {
    EXPECT_EQ(StoredRange::WindowState(2), 2);
    EXPECT_EQ(StoredRange::WindowState(3), std::nullopt);
    EXPECT_EQ(StoredRange::WindowState(-1), std::nullopt);
    EXPECT_EQ(StoredRange::IndicatorWidth(380, 790), 380);
    EXPECT_EQ(StoredRange::IndicatorWidth(std::numeric_limits<qint32>::max(), 790), std::nullopt);
    EXPECT_EQ(StoredRange::IndicatorWidth(-5, 790), std::nullopt);
    EXPECT_EQ(StoredRange::ThemeIndex(3, 3), 3);
    // Unlike the neighbouring checks, a bad theme index becomes 0 and not an empty optional. With
    // 3 as the upper bound, 3 is still kept and 4 is not.
    EXPECT_EQ(StoredRange::ThemeIndex(4, 3), 0);
    EXPECT_EQ(StoredRange::ThemeIndex(std::numeric_limits<qint32>::max(), 3), 0);
    EXPECT_EQ(StoredRange::ThemeIndex(-1, 3), 0);
    EXPECT_EQ(StoredRange::CalibrationPort(100), 100);
    EXPECT_EQ(StoredRange::CalibrationPort(0), std::nullopt);
    // Written as a subtraction because 2147483648 does not fit an int, so the minimum has no plain
    // int literal.
    EXPECT_EQ(StoredRange::CalibrationPort(-2147483647 - 1), std::nullopt);
    EXPECT_EQ(StoredRange::CalibrationNumber(QStringLiteral("1,5")), QStringLiteral("1,5"));
    // The text is nothing but digits, so its length alone rules it out.
    EXPECT_EQ(StoredRange::CalibrationNumber(QString(65, QLatin1Char('9'))), std::nullopt);
    EXPECT_EQ(StoredRange::CalibrationNumber(QStringLiteral("1\x1b[2J")), std::nullopt);

    EXPECT_TRUE(StoredRange::IsRecentFile(QStringLiteral("/home/u/опыт.tzu")));
    // Qt counts a name that starts with a colon as an absolute resource path, so a bare test for
    // an absolute path would let ":relative.tzu" through. The others fail for being empty,
    // relative, too long or for holding control characters.
    for (const QString& odd : {QString(), QStringLiteral("relative.tzu"), QStringLiteral(":relative.tzu"),
                               QStringLiteral("/a\nb.tzu"), QStringLiteral("/a\x1b[31m.tzu"),
                               QLatin1Char('/') + QString(5000, QLatin1Char('a'))})
        EXPECT_FALSE(StoredRange::IsRecentFile(odd)) << odd.toStdString();
}

// "Theme" beyond the saved themes puts the built-in theme in force and is remembered as 0, so a
// deletion never counts down from it.
TEST_F(RegistryStoreTest, AThemePositionBeyondTheListIsTheBuiltInOne) {
    // 2147483647 is a valid 32-bit number, so reading it succeeds and the refusal has to come from
    // comparing it with the list of themes.
    home.write(QStringLiteral("registry.ini"), "[General]\nTheme=2147483647\n");
    CColorThemes themes;
    themes.Load();
    EXPECT_EQ(ThemeIndex(), 0);
    EXPECT_EQ(themes.ActiveTheme(), BuiltInTheme());
}
