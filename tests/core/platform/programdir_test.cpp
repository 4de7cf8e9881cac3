#include "core/platform/programdir.h"

#include "support/temphome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class ProgramDirTest : public TempHomeTest {};

TEST_F(ProgramDirTest, WriteProbeLeavesPlantedLinksAndTheirTargetsAlone) {
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("victim"));
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("precious");
    file.close();
    // The name the probe once used, and a few others it might pick.
    ASSERT_TRUE(QFile::link(victim, home.file(QStringLiteral(".momentrix-write-probe"))));
    EXPECT_TRUE(IsWritableFolder(home.dir()));
    QFile check(victim);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("precious"));
    EXPECT_EQ(
        QDir(home.dir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral(".momentrix-write-probe")});
}

TEST_F(ProgramDirTest, FolderThatCannotTakeNewFilesIsNotWritable) {
    home.write(QStringLiteral("plain"), "x");
    EXPECT_FALSE(IsWritableFolder(home.file(QStringLiteral("plain"))));
    EXPECT_FALSE(IsWritableFolder(home.file(QStringLiteral("missing"))));
}
