#include "core/language/languagelist.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void WriteLanguage(const QString& dir, const char* file, const char* name, int id) {
    QFile out(QDir(dir).filePath(QString::fromLatin1(file)));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray("[Common]\r\nlanguage=") + name + "\r\nlang_ID=" + QByteArray::number(id) + "\r\n");
}

std::vector<std::string> Listed(const std::vector<SLanguageEntry>& entries) {
    std::vector<std::string> shown;
    for (const SLanguageEntry& e : entries)
        shown.push_back((e.fileName + QLatin1Char('=') + e.name).toStdString());
    return shown;
}

} // namespace

TEST(LanguageList, InstalledFilesJoinThoseOfTheProgramFolderWhichTakeThePlaceOfTheirNamesakes) {
    QTemporaryDir own;
    QTemporaryDir shared;
    WriteLanguage(shared.path(), "rus.lng", "Russian (installed)", 1);
    WriteLanguage(shared.path(), "eng.lng", "English (installed)", 2);
    WriteLanguage(own.path(), "ENG.lng", "English (mine)", 2);
    WriteLanguage(own.path(), "deu.lng", "Deutsch", 3);

    EXPECT_EQ(Listed(ListLanguageFiles(own.path(), shared.path())),
              (std::vector<std::string>{"deu.lng=Deutsch", "ENG.lng=English (mine)",
                                        "rus.lng=Russian (installed)"}));
    // Outside an installation: the program folder alone.
    EXPECT_EQ(Listed(ListLanguageFiles(own.path(), QString())),
              (std::vector<std::string>{"deu.lng=Deutsch", "ENG.lng=English (mine)"}));
    EXPECT_EQ(Listed(ListLanguageFiles(own.path(), own.path())), Listed(ListLanguageFiles(own.path())));
}

TEST(LanguageList, OnlyReadableFilesWithALanguageNameAreUsable) {
    QTemporaryDir own;
    WriteLanguage(own.path(), "eng.lng", "English", 0);
    WriteLanguage(own.path(), "blank.lng", "", 4);
    QFile nameless(QDir(own.path()).filePath(QStringLiteral("nameless.lng")));
    ASSERT_TRUE(nameless.open(QIODevice::WriteOnly));
    nameless.write("[Menu]\r\ncm_Exit=Quit\r\n");
    nameless.close();
    ASSERT_TRUE(QDir(own.path()).mkdir(QStringLiteral("folder.lng")));
    std::vector<std::string> usable;
    for (const SLanguageEntry& e : ListLanguageFiles(own.path()))
        if (e.usable)
            usable.push_back(e.fileName.toStdString());
    EXPECT_EQ(usable, (std::vector<std::string>{"eng.lng"}));
    EXPECT_EQ(ListLanguageFiles(own.path()).size(), 4u); // the others are still seen
}
