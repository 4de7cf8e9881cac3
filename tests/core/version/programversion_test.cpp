/*
 * Checks the text rules behind the program's name and version: cutting a file name to its base,
 * shortening a version to two parts, the version the build carries, and reading a version file.
 * Only the last needs the temporary home, where each step replaces version.txt and reads it again.
 */
#include "core/version/programversion.h"

#include "support/temphome.h"

#include <gtest/gtest.h>

TEST(ProgramVersion, BaseNameDropsTheFourCharactersFromTheFirstDot) {
    const std::pair<const char*, const char*> cases[] = {
        {"Momentrix.exe", "Momentrix"},
        {"momentrix", "momentrix"},
        {"a.b.exe", "axe"},  // the four characters from the first dot, whatever they are
        {"tool.ex", "tool"}, // fewer than four characters left: all of them go
        {".hidden", "den"},
        {"", ""},
    };
    for (const auto& [file, base] : cases)
        EXPECT_EQ(ProgramBaseNameOf(QString::fromUtf8(file)), QString::fromUtf8(base)) << file;
}

TEST(ProgramVersion, ShortVersionStopsBeforeTheSecondDot) {
    // In "1..2" the second dot is at index 2, so "1." is kept although the part between the dots
    // is empty. Without a second dot the whole text stays.
    const std::pair<const char*, const char*> cases[] = {
        {"3.0.0.50", "3.0"}, {"3.0", "3.0"}, {"12", "12"}, {"", ""}, {"1..2", "1."},
    };
    for (const auto& [version, shortVersion] : cases)
        EXPECT_EQ(ShortVersionOf(QString::fromUtf8(version)), QString::fromUtf8(shortVersion)) << version;
}

TEST(ProgramVersion, TheBuildCarriesFileVersion3_0_0_50) {
    EXPECT_EQ(GetFileVersionText(), QStringLiteral("3.0.0.50"));
    EXPECT_EQ(GetShortVersion(), QStringLiteral("3.0"));
}

TEST_F(CTempHomeTest, VersionFileIsCutAtHundredBytesAndAtAZeroByte) {
    // A missing file gives no value, while the empty file at the end of this test gives an empty
    // string.
    EXPECT_FALSE(ReadVersionFile(VersionFilePath()).has_value());

    home.write("version.txt", QByteArray(150, 'x'));
    EXPECT_EQ(ReadVersionFile(VersionFilePath()), QString(100, QLatin1Char('x')));

    // The length 16 is passed because a plain char pointer would end at the zero byte.
    home.write("version.txt", QByteArray("3.0.0.50\0garbage", 16));
    EXPECT_EQ(ReadVersionFile(VersionFilePath()), QStringLiteral("3.0.0.50"));

    // Windows-1251 text: "Версия" followed by a line break.
    home.write("version.txt", QByteArray("\xC2\xE5\xF0\xF1\xE8\xFF\r\n"));
    EXPECT_EQ(ReadVersionFile(VersionFilePath()), QStringLiteral("Версия\r\n"));

    home.write("version.txt", QByteArray());
    EXPECT_EQ(ReadVersionFile(VersionFilePath()), QString());
}
