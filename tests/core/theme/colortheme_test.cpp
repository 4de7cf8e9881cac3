/*
 * Checks the colour themes at four levels: the fixed 156-byte record, the conversion between
 * Windows and QRgb colours, the themes file made of such records laid end to end, and the list
 * that joins the file with a stored position. The record tests work in memory; the file tests put
 * a themes file, or a folder in its place, into a temporary home before they load or save. A
 * stored position counts from 1, with 0 for the built-in theme, so a test that needs a saved theme
 * in force stores the position before it calls Load.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/binary.h"
#include "core/platform/cp1251.h"
#include "core/platform/registry.h"
#include "core/theme/colortheme.h"
#include "core/theme/colorthemes.h"
#include "core/theme/themefile.h"
#include "core/theme/themeindex.h"
#include "core/theme/wincolor.h"
#include "support/temphome.h"

namespace {

// Starts from the built-in theme, so the other fields hold real values; the name and FirstGraph
// are what tell the records apart after a load.
SColorTheme Named(const QString& name, WinColor firstGraph) {
    SColorTheme theme = BuiltInTheme();
    theme.setName(name);
    theme.FirstGraph = firstGraph;
    return theme;
}

// Joins the encoded records with no header or separator, which is the layout of the themes file:
// two themes give 312 bytes, the second starting at 156.
QByteArray Bytes(const std::vector<SColorTheme>& themes) {
    QByteArray bytes;
    for (const SColorTheme& theme : themes) {
        const auto record = theme.encode();
        bytes.append(record.data(), static_cast<qsizetype>(record.size()));
    }
    return bytes;
}

// Writes the position straight to the registry key, so a test can store one that no saved theme
// answers to. ASSERT_TRUE leaves only this helper: after a failed flush the calling test goes on.
void StoreIndex(int index) {
    CRegistryKey key = CRegistryKey::openOrCreate();
    key.writeInt(QStringLiteral("Theme"), index);
    ASSERT_TRUE(key.flush());
}

} // namespace

TEST(ColorTheme, BuiltInThemeLaysItsFieldsAtTheirOffsets) {
    const auto bytes = BuiltInTheme().encode();
    const std::span<const char> all(bytes);
    EXPECT_EQ(ReadFixedText(all.first(20)), QStringLiteral("Стандартная")); // Windows-1251
    // Pairs of offset and value. Red is the lowest byte of a colour, so 8388608 at 92 (0x800000)
    // is a blue of 128 and 16384 at 100 (0x4000) a green of 64.
    const std::pair<std::size_t, std::uint32_t> fields[] = {
        {20, 8421504}, {24, 12632256}, {40, 4473924},  {44, 65280},  {48, 12632256}, {52, 255},
        {56, 4144959}, {68, 12632256}, {72, 16777215}, {76, 0},      {80, 0},        {84, 0},
        {88, 8421504}, {92, 8388608},  {96, 0},        {100, 16384}, {104, 65280},
    };
    for (const auto& [offset, value] : fields)
        EXPECT_EQ(le::get<std::uint32_t>(all, offset), value) << offset;
    // These offsets fall in the gaps of the list above: 28 to 39, 60 to 67, and 108 up to the end
    // of the record.
    for (std::size_t offset : {28u, 36u, 60u, 64u, 108u, 155u})
        EXPECT_EQ(bytes[offset], 0) << offset;
}

TEST(ColorTheme, ReservedBytesAndTheTailOfTheNameSurviveARoundTrip) {
    std::array<char, SColorTheme::kSize> bytes{};
    // Seven is odd, so the 156 values all differ modulo 256 and a byte restored from a wrong
    // offset would not match. Offset 28 holds 197, which an encode that zeroed the gaps would
    // lose.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + 1);
    bytes[3] = 0; // a three-letter name, then bytes nobody reads
    const SColorTheme theme = SColorTheme::decode(bytes);
    EXPECT_EQ(theme.name().size(), 3);
    const auto again = theme.encode();
    for (std::size_t offset : {28u, 39u, 60u, 67u, 108u, 155u})
        EXPECT_EQ(again[offset], bytes[offset]) << offset;
}

TEST(ColorTheme, ANameWithoutItsTerminatorStopsAtTheField) {
    std::array<char, SColorTheme::kSize> bytes{};
    // All 20 bytes of the name are filled, so no zero ends the text. The reader has to stop at the
    // field's length, or it would take 0x56, 0x34 and 0x12 of the colour for letters.
    std::fill_n(bytes.begin(), SColorTheme::kNameSize, 'A');
    le::put<std::uint32_t>(bytes, 20, 0x00123456u); // the main colour follows the name directly
    const SColorTheme theme = SColorTheme::decode(bytes);
    EXPECT_EQ(theme.name(), QString(20, QLatin1Char('A')));
    EXPECT_EQ(theme.MainColor, 0x00123456u);

    SColorTheme renamed = theme;
    // Setting a name is stricter than reading one: 25 letters are cut to 19, which leaves byte 19
    // for the terminator, while a decoded name may use all 20.
    renamed.setName(QString(25, QLatin1Char('B')));
    EXPECT_EQ(renamed.name(), QString(19, QLatin1Char('B')));
    EXPECT_EQ(renamed.encode()[19], 0);
}

TEST(WinColor, ConvertsBetweenWindowsAndQRgbOrder) {
    // 0x00563412 becomes 0xFF123456: the low byte 0x12 is red and moves to the top, and full alpha
    // is added. With the high bit set the value is an index into the system colours, 0x0F and 0x05
    // here.
    const std::pair<WinColor, std::uint32_t> cases[] = {
        {255, 0xFFFF0000u},                                     // red
        {65280, 0xFF00FF00u},                                   // lime
        {8388608, 0xFF000080u},                                 // navy
        {0x00563412u, 0xFF123456u}, {0x8000000Fu, 0xFFC0C0C0u}, // the system's button face
        {0x80000005u, 0xFFFFFFFFu},                             // the system's window colour
    };
    for (const auto& [windows, rgb] : cases)
        EXPECT_EQ(WinColorToRgb(windows), rgb) << windows;
    EXPECT_EQ(RgbToWinColor(0xFF123456u), 0x00563412u);
    EXPECT_EQ(RgbToWinColor(0x7F0000FFu), 0x00FF0000u); // alpha is no part of a Windows colour
}

// The list and the row, counted from 0, choose the field whose address is returned, so an edit
// goes straight into the theme. Row 9 is the last of Graphik; a row past the end or below 0 gives
// a null pointer, which a caller has to check.
TEST(ColorTheme, EachColourListEntryEditsItsField) {
    SColorTheme theme;
    EXPECT_EQ(ThemeColourField(theme, ThemeColourList::Common, 1), &theme.EditColor);
    EXPECT_EQ(ThemeColourField(theme, ThemeColourList::Indicator, 2), &theme.UnlitDigit);
    EXPECT_EQ(ThemeColourField(theme, ThemeColourList::Indicator, 3), &theme.CaptionText);
    EXPECT_EQ(ThemeColourField(theme, ThemeColourList::Graphik, 3), &theme.FourthGraph);
    EXPECT_EQ(ThemeColourField(theme, ThemeColourList::Graphik, 9), &theme.AxisGrid);
    EXPECT_EQ(ThemeColourField(theme, ThemeColourList::Graphik, 10), nullptr);
    EXPECT_EQ(ThemeColourField(theme, ThemeColourList::Common, -1), nullptr);
}

using ThemeFileTest = CTempHomeTest;

TEST_F(ThemeFileTest, ATrailingPieceIsNoThemeAndASaveWritesWholeRecordsOnly) {
    QByteArray bytes = Bytes({Named(QStringLiteral("Первая"), 1), Named(QStringLiteral("Вторая"), 2)});
    // Ten bytes are less than a record: of the 322 bytes the first 312 are themes, and the rest
    // must neither become a third theme nor be written back.
    bytes.append(QByteArray(10, 'x'));
    home.write(QStringLiteral("themes"), bytes);

    std::vector<SColorTheme> themes;
    LoadThemeFile(themes);
    ASSERT_EQ(themes.size(), 2u);
    EXPECT_EQ(themes[1].name(), QStringLiteral("Вторая"));
    EXPECT_EQ(themes[1].FirstGraph, 2u);

    ASSERT_TRUE(SaveThemeFile(themes));
    const QByteArray saved = home.read(QStringLiteral("themes"));
    EXPECT_EQ(saved.size(), 2 * 156);
    EXPECT_EQ(saved, bytes.left(2 * 156));
}

TEST_F(ThemeFileTest, NoFileOrNoPlainFileLeavesTheListAsItIs) {
    std::vector<SColorTheme> themes{BuiltInTheme()};
    LoadThemeFile(themes);
    EXPECT_EQ(themes.size(), 1u);
    // A folder under the file's name exists but cannot be read as a file. The theme put in
    // beforehand shows that the loader does not empty the list first.
    ASSERT_TRUE(QDir(home.dir()).mkdir(QStringLiteral("themes")));
    LoadThemeFile(themes);
    EXPECT_EQ(themes.size(), 1u);
}

// A themes file of 2 GB (sparse): only the first kMaxThemes records are read, the reason is given,
// and the file is left as it is, since a rewrite would lose what was not read.
TEST_F(ThemeFileTest, AHugeFileGivesItsFirstThemesAndIsNeverRewritten) {
    const QString path = home.file(QStringLiteral("themes"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray first = Bytes({Named(QStringLiteral("Первая"), 1)});
        ASSERT_EQ(file.write(first), first.size());
        // The added bytes read as zeros and still count as records, so one real theme is enough to
        // fill the list up to kMaxThemes.
        ASSERT_TRUE(file.resize(qint64(2) << 30));
    }
    std::vector<SColorTheme> themes;
    const CStatus loaded = LoadThemeFile(themes);
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(loaded.error().contains(QStringLiteral("4096"))) << loaded.error().toStdString();
    ASSERT_EQ(themes.size(), kMaxThemes);
    EXPECT_EQ(themes[0].name(), QStringLiteral("Первая"));

    CColorThemes list;
    list.Load();
    EXPECT_EQ(list.Count(), static_cast<int>(kMaxThemes));
    EXPECT_FALSE(list.LoadProblem().isEmpty());
    EXPECT_FALSE(list.SaveAs(QStringLiteral("Новая"), BuiltInTheme()));
    EXPECT_FALSE(list.Delete(1));
    EXPECT_EQ(list.Count(), static_cast<int>(kMaxThemes));
    EXPECT_EQ(QFileInfo(path).size(), qint64(2) << 30);

    // Exactly at the limit the file is read whole, and no further theme can be added.
    QFile::remove(path);
    home.write(QStringLiteral("themes"),
               QByteArray(static_cast<qsizetype>(kMaxThemes * SColorTheme::kSize), '\0'));
    list.Load();
    EXPECT_TRUE(list.LoadProblem().isEmpty());
    EXPECT_EQ(list.Count(), static_cast<int>(kMaxThemes));
    // The load reported no problem this time, so the refusal comes from the limit alone.
    EXPECT_FALSE(list.SaveAs(QStringLiteral("Новая"), BuiltInTheme()));
    EXPECT_EQ(QFileInfo(path).size(), static_cast<qint64>(kMaxThemes * SColorTheme::kSize));
}

TEST_F(ThemeFileTest, AFailedSaveKeepsThePreviousFileAndSaysWhy) {
    // A folder in the file's place stops the save whatever rights the user running the tests has.
    ASSERT_TRUE(QDir(home.dir()).mkdir(QStringLiteral("themes")));
    const CStatus saved = SaveThemeFile({BuiltInTheme()});
    EXPECT_FALSE(saved);
    EXPECT_FALSE(saved.error().isEmpty());
}

TEST_F(ThemeFileTest, TheStoredPositionReadsAsZeroWhenMissing) {
    EXPECT_EQ(ReadThemeIndex(), 0);
    // One write has to be visible through both ThemeIndex and ReadThemeIndex.
    ASSERT_TRUE(WriteThemeIndex(3));
    EXPECT_EQ(ThemeIndex(), 3);
    EXPECT_EQ(ReadThemeIndex(), 3);
}

TEST_F(ThemeFileTest, AStoredPositionBeyondTheSavedThemesPutsTheBuiltInThemeInForce) {
    home.write(QStringLiteral("themes"), Bytes({Named(QStringLiteral("A"), 1)}));
    // Only one theme is saved, so position 2 points past the end, while position 1 is that theme.
    StoreIndex(2);
    CColorThemes themes;
    themes.Load();
    EXPECT_EQ(themes.ActiveTheme(), BuiltInTheme());
    StoreIndex(1);
    themes.Load();
    EXPECT_EQ(themes.ActiveTheme().name(), QStringLiteral("A"));
}

TEST_F(ThemeFileTest, DeletingAThemeBeforeTheOneInForceKeepsTheStoredPositionOnIt) {
    home.write(QStringLiteral("themes"), Bytes({Named(QStringLiteral("A"), 1), Named(QStringLiteral("B"), 2),
                                                Named(QStringLiteral("C"), 3)}));
    StoreIndex(3);
    CColorThemes themes;
    themes.Load();
    ASSERT_EQ(themes.ActiveTheme().name(), QStringLiteral("C"));

    // A goes from position 1 and C moves from 3 to 2. The stored position has to follow it, or the
    // next start would find 3 beyond the two themes left and fall back to the built-in one.
    ASSERT_TRUE(themes.Delete(1));
    EXPECT_EQ(ReadThemeIndex(), 2);
    CColorThemes restarted;
    restarted.Load();
    EXPECT_EQ(restarted.ActiveTheme().name(), QStringLiteral("C"));

    // Deleting the theme in force: it stays in force for this run; the original scheme is stored,
    // so the next start does not put the following theme, which nobody chose, in force.
    ASSERT_TRUE(themes.Delete(2));
    EXPECT_EQ(themes.ActiveTheme().name(), QStringLiteral("C"));
    EXPECT_EQ(ReadThemeIndex(), 0);
    EXPECT_EQ(home.read(QStringLiteral("themes")).size(), 156);
    CColorThemes next;
    next.Load();
    EXPECT_EQ(next.ActiveTheme().name(), BuiltInTheme().name());
}

TEST_F(ThemeFileTest, ASaveThatCannotBeWrittenAddsNothing) {
    CColorThemes themes;
    themes.Load();
    // The folder appears only after the load, so the refusal comes from the failed write and not
    // from a load problem.
    ASSERT_TRUE(QDir(home.dir()).mkdir(QStringLiteral("themes")));
    EXPECT_FALSE(themes.SaveAs(QStringLiteral("Новая"), BuiltInTheme()));
    EXPECT_EQ(themes.Count(), 0);

    ASSERT_TRUE(QDir(home.dir()).rmdir(QStringLiteral("themes")));
    ASSERT_TRUE(themes.SaveAs(QStringLiteral("Новая"), BuiltInTheme()));
    // The real file is moved aside so that a folder can take its name; the write behind Delete
    // then fails.
    ASSERT_TRUE(QDir(home.dir()).rename(QStringLiteral("themes"), QStringLiteral("saved")));
    ASSERT_TRUE(QDir(home.dir()).mkdir(QStringLiteral("themes")));
    EXPECT_FALSE(themes.Delete(1));
    EXPECT_EQ(themes.Count(), 1); // still listed, as it still is in the file
}
