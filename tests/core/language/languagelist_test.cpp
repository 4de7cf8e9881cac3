/*
 * Runs ListLanguageFiles on temporary folders to show how two folders merge, which entries are
 * listed without a name and which count as usable. WriteLanguage makes minimal files, and Listed
 * flattens entries to "file=name" strings so that a whole list, order included, is compared at
 * once. The odd directory entries are made with POSIX calls, so these tests need a Unix-like
 * system.
 */
#include "core/language/languagelist.h"

#include "core/platform/filename.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A failed ASSERT leaves only this helper; the calling test carries on without the file.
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

// ENG.lng displaces eng.lng, so names are matched without regard to case. The order ignores case
// too: by plain character codes ENG.lng would come before deu.lng.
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

// Planted entries: a name that is not UTF-8 is listed by its bytes and read; a FIFO, a link to a
// device and a folder under a language file's name list with no name, without waiting or reading
// without end.
TEST(LanguageList, ListsEveryNameByItsBytesAndReadsOnlyRegularFiles) {
    QTemporaryDir own;
    const QByteArray dir = QFile::encodeName(own.path());
    // The byte E4 followed by a dot is not valid UTF-8. The file is made with open() so that this
    // exact name reaches the file system; its upper-case extension must be accepted as well.
    const QByteArray latin1 = dir + "/deu\xe4.LNG";
    const int fd = ::open(latin1.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    const QByteArray text("[Common]\r\nlanguage=Deutsch\r\nlang_ID=3\r\n");
    ASSERT_EQ(::write(fd, text.constData(), static_cast<size_t>(text.size())), text.size());
    ::close(fd);
    // Nothing writes to this FIFO, so an ordinary open for reading would block, and reading
    // /dev/zero would never reach an end.
    ASSERT_EQ(::mkfifo((dir + "/fifo.lng").constData(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", (dir + "/zero.lng").constData()), 0);
    ASSERT_TRUE(QDir(own.path()).mkdir(QStringLiteral("folder.lng")));
    WriteLanguage(own.path(), "eng.lng", "English", 0);
    WriteLanguage(own.path(), "eng.lng.bak", "Old", 0);

    std::vector<SLanguageEntry> listed = ListLanguageFiles(own.path());
    // The five are the Latin-1 name, eng, fifo, folder and zero; eng.lng.bak has another ending
    // and stays out.
    ASSERT_EQ(listed.size(), 5u);
    // Compared as native bytes and then removed, because Listed converts names to UTF-8.
    EXPECT_EQ(NativeFileName(listed[0].fileName), QByteArray("deu\xe4.LNG"));
    EXPECT_EQ(listed[0].name, QStringLiteral("Deutsch"));
    EXPECT_EQ(listed[0].langId, 3);
    listed.erase(listed.begin());
    EXPECT_EQ(Listed(listed),
              (std::vector<std::string>{"eng.lng=English", "fifo.lng=", "folder.lng=", "zero.lng="}));
    // With the first entry gone, index 1 is the FIFO and index 3 the device link; -1 stands for no
    // language number.
    EXPECT_EQ(listed[1].langId, -1);
    EXPECT_EQ(listed[3].langId, -1);
}

TEST(LanguageList, OnlyReadableFilesWithALanguageNameAreUsable) {
    QTemporaryDir own;
    WriteLanguage(own.path(), "eng.lng", "English", 0);
    // Three ways to be listed but not usable: an empty language name here, no Common section
    // below, and a folder.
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
