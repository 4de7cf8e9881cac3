// Appending to debug.dat goes through the file helpers: no hang on a planted FIFO, no foreign link
// followed.
#include "core/diagnostics/debugfile.h"
#include "support/temphome.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class DebugAppendTest : public CTempHomeTest {
protected:
    QString debugPath() const { return home.file(DebugFileName()); }
};

} // namespace

TEST_F(DebugAppendTest, AFifoAsTheFileIsRefusedAtOnceWithOrWithoutAReader) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(debugPath()).constData(), 0600), 0);
    // No reader: an open that waited would never return.
    EXPECT_FALSE(AppendDebugRecord(debugPath(), SDebugRecord{}));
    // A reader there: the write would go to whoever reads, not into a file.
    const int fd = ::open(QFile::encodeName(debugPath()).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    const CStatus appended = AppendDebugRecord(debugPath(), SDebugRecord{});
    ::close(fd);
    EXPECT_FALSE(appended);
    EXPECT_EQ(appended.error(), QStringLiteral("not a regular file"));
}

TEST_F(DebugAppendTest, ALinkPlantedByAnotherUserIsNotFollowed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can plant a link owned by another user";
    home.write(QStringLiteral("owned-elsewhere"), "keep me");
    ASSERT_TRUE(QFile::link(home.file(QStringLiteral("owned-elsewhere")), debugPath()));
    ASSERT_EQ(::lchown(QFile::encodeName(debugPath()).constData(), 65534, 65534), 0);
    // The folder is not the link owner's either.
    EXPECT_FALSE(AppendDebugRecord(debugPath(), SDebugRecord{}));
    EXPECT_EQ(home.read(QStringLiteral("owned-elsewhere")), "keep me");
}

TEST_F(DebugAppendTest, RecordsAreAppendedToAFileAndThroughTheUsersOwnLink) {
    ASSERT_TRUE(AppendDebugRecord(debugPath(), SDebugRecord{}));
    ASSERT_TRUE(AppendDebugRecord(debugPath(), SDebugRecord{}));
    EXPECT_EQ(QFileInfo(debugPath()).size(), qint64(2 * SDebugRecord::kSize));

    const QString linked = home.file(QStringLiteral("linked.dat"));
    ASSERT_TRUE(QFile::link(debugPath(), linked));
    ASSERT_TRUE(AppendDebugRecord(linked, SDebugRecord{}));
    EXPECT_EQ(QFileInfo(debugPath()).size(), qint64(3 * SDebugRecord::kSize));
}
