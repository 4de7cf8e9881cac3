#include "core/platform/savefile.h"

#include "support/temphome.h"

#include <QDir>

class SaveFileTest : public TempHomeTest {};

TEST_F(SaveFileTest, ReplacesTargetWhenComplete) {
    home.write(QStringLiteral("a.bin"), "old");
    ASSERT_TRUE(SaveBytesAtomically(home.file(QStringLiteral("a.bin")), "new content"));
    EXPECT_EQ(home.read(QStringLiteral("a.bin")), QByteArray("new content"));
}

TEST_F(SaveFileTest, AbandonedSaveKeepsPreviousFile) {
    home.write(QStringLiteral("a.bin"), "old");
    const Status status = SaveFileAtomically(home.file(QStringLiteral("a.bin")), [](QIODevice& out) {
        out.write("half");
        return false;
    });
    EXPECT_FALSE(status);
    EXPECT_EQ(home.read(QStringLiteral("a.bin")), QByteArray("old"));
    EXPECT_EQ(QDir(home.dir()).entryList(QDir::Files).size(), 1);
}

TEST_F(SaveFileTest, MissingFolderIsAnError) {
    const Status status = SaveBytesAtomically(home.file(QStringLiteral("no/such/dir/a.bin")), "x");
    EXPECT_FALSE(status);
    EXPECT_FALSE(status.error().isEmpty());
}
