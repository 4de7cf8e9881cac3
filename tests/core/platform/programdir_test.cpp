/*
 * Checks whether a folder takes new files, where the shared data lies relative to the executable,
 * and which path a read-only data file gets. The tests build a small tree under the fixture's home
 * folder and then ask about it.
 */
#include "core/platform/programdir.h"

#include "support/plantedvictim.h"
#include "support/temphome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class ProgramDirTest : public CTempHomeTest {};

TEST_F(ProgramDirTest, WriteProbeLeavesPlantedLinksAndTheirTargetsAlone) {
    // The victim's contents are known, so a probe that wrote through the link would show in them.
    const CPlantedVictim planted;
    ASSERT_TRUE(planted.made());
    const QString& victim = planted.path();
    // The name the probe once used, and a few others it might pick.
    ASSERT_TRUE(QFile::link(victim, home.file(QStringLiteral(".momentrix-write-probe"))));
    EXPECT_TRUE(IsWritableFolder(home.dir()));
    EXPECT_EQ(planted.contents(), QByteArray("precious"));
    // Hidden entries are listed because the link's name starts with a dot. Exactly one entry may
    // remain, so a probe that left its own file behind fails here too.
    EXPECT_EQ(
        QDir(home.dir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral(".momentrix-write-probe")});
}

TEST_F(ProgramDirTest, FolderThatCannotTakeNewFilesIsNotWritable) {
    home.write(QStringLiteral("plain"), "x");
    // Neither refusal rests on permission bits, so the test gives the same result for root.
    EXPECT_FALSE(IsWritableFolder(home.file(QStringLiteral("plain"))));
    EXPECT_FALSE(IsWritableFolder(home.file(QStringLiteral("missing"))));
}

TEST_F(ProgramDirTest, InstalledDataFolderIsShareMomentrixBesideTheBinFolder) {
    const QDir root(home.dir());
    ASSERT_TRUE(root.mkpath(QStringLiteral("usr/bin")));
    ASSERT_TRUE(root.mkpath(QStringLiteral("usr/share/momentrix")));
    ASSERT_TRUE(root.mkpath(QStringLiteral("opt/momentrix")));
    ASSERT_TRUE(root.mkpath(QStringLiteral("local/bin")));
    const struct {
        const char* executableDir;
        const char* installed;
    } cases[] = {
        {"usr/bin", "usr/share/momentrix"},
        {"opt/momentrix", ""}, // a portable folder
        {"local/bin", ""},     // bin without the shared folder: a build or a copy
    };
    for (const auto& c : cases) {
        // An empty entry stands for "no shared folder" and must not be joined to root, which would
        // give a path.
        const QString expected = *c.installed ? root.filePath(QString::fromLatin1(c.installed)) : QString();
        EXPECT_EQ(InstalledDataDirFor(root.filePath(QString::fromLatin1(c.executableDir))), expected)
            << c.executableDir;
    }
}

TEST_F(ProgramDirTest, ReadOnlyDataIsTheProgramFoldersOwnWhenItHasOne) {
    // Outside an installation there is no shared folder: the program folder's file, present or not.
    EXPECT_EQ(InstalledDataDir(), QString());
    EXPECT_EQ(ProgramDataFile(QStringLiteral("rus.lng")), ProgramFile(QStringLiteral("rus.lng")));
    home.write(QStringLiteral("rus.lng"), "[Common]\r\n");
    EXPECT_EQ(ProgramDataFile(QStringLiteral("rus.lng")), ProgramFile(QStringLiteral("rus.lng")));
}
