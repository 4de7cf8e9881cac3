/*
 * Checks saves that write to a temporary file and put it in the target's place once complete.
 * SaveFileAtomically lets a callback produce the contents and abandons the save when it returns
 * false; SaveBytesAtomically takes them ready-made. The tests look at what is left on disk:
 * contents, file modes, links and temporaries of earlier saves. Links owned by another user need
 * root to set up, so those parts do not run for other users.
 */
#include "core/platform/savefile.h"

#include "support/plantedvictim.h"
#include "support/temphome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <ctime>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

class SaveFileTest : public CTempHomeTest {};

TEST_F(SaveFileTest, ReplacesTargetWhenComplete) {
    home.write(QStringLiteral("a.bin"), "old");
    ASSERT_TRUE(SaveBytesAtomically(home.file(QStringLiteral("a.bin")), "new content"));
    EXPECT_EQ(home.read(QStringLiteral("a.bin")), QByteArray("new content"));
}

TEST_F(SaveFileTest, AbandonedSaveKeepsPreviousFile) {
    home.write(QStringLiteral("a.bin"), "old");
    // The callback has already written when it gives up, so the old contents survive only if those
    // bytes went somewhere other than the target.
    const CStatus status = SaveFileAtomically(home.file(QStringLiteral("a.bin")), [](QIODevice& out) {
        out.write("half");
        return false;
    });
    EXPECT_FALSE(status);
    EXPECT_EQ(home.read(QStringLiteral("a.bin")), QByteArray("old"));
    EXPECT_EQ(QDir(home.dir()).entryList(QDir::Files).size(), 1);
}

TEST_F(SaveFileTest, MissingFolderIsAnError) {
    const CStatus status = SaveBytesAtomically(home.file(QStringLiteral("no/such/dir/a.bin")), "x");
    EXPECT_FALSE(status);
    EXPECT_FALSE(status.error().isEmpty());
}

namespace {

// A link as someone else would plant it: owned by another user in a folder that user does not own.
// Only root can give a link away, so the tests that need one are skipped for other users.
bool plantForeignLink(const QString& target, const QString& link) {
    if (!QFile::link(target, link))
        return false;
    // lchown acts on the link itself, where chown would change the target's owner. The id has only
    // to differ from the owner of the folder.
    return ::lchown(QFile::encodeName(link).constData(), 65534, 65534) == 0;
}

mode_t modeOf(const QString& path) {
    // Zeroed first, so that a failed stat gives mode 0 and a failed comparison instead of a random
    // value.
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    // The mask keeps the setuid, setgid and sticky bits as well, so a stray one fails the
    // comparison.
    return info.st_mode & 07777;
}

// Sets the umask for one scope. It belongs to the whole process, so it has to be put back even
// when an ASSERT leaves the test early, which the destructor takes care of.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : m_old(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_old); }

private:
    mode_t m_old;
};

} // namespace

TEST_F(SaveFileTest, LinkPlantedByAnotherUserIsNotFollowed) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can plant a link owned by another user";
    const CPlantedVictim planted;
    ASSERT_TRUE(planted.made());
    const QString& victim = planted.path();
    const QString link = home.file(QStringLiteral("Settings.INI"));
    ASSERT_TRUE(plantForeignLink(victim, link));

    const CStatus status = SaveBytesAtomically(link, "[Options]\n");
    ASSERT_FALSE(status);
    // The message must name the link, the path the caller asked for.
    EXPECT_TRUE(status.error().contains(link)) << status.error().toStdString();
    EXPECT_EQ(planted.contents(), QByteArray("precious"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // Hidden files are counted, so the single entry is the link itself and the refused save has
    // left no temporary behind.
    EXPECT_EQ(QDir(home.dir()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 1);
}

TEST_F(SaveFileTest, OwnLinkAndLinkOfTheFolderOwnerAreFollowed) {
    // The target sits in another folder, so the save has to put its result there and leave the
    // link in place.
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("shared.INI"));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old");
    file.close();
    ASSERT_TRUE(QFile::link(target, home.file(QStringLiteral("Settings.INI"))));
    ASSERT_TRUE(SaveBytesAtomically(home.file(QStringLiteral("Settings.INI")), "new"));
    QFile check(target);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("new"));
    EXPECT_TRUE(QFileInfo(home.file(QStringLiteral("Settings.INI"))).isSymLink());

    // Returns instead of skipping, because the first half has already been checked for this user.
    if (geteuid() != 0)
        return;
    // An installer's link: owned by the owner of the folder it sits in, not by the running user.
    QTemporaryDir installed;
    const QString link = installed.filePath(QStringLiteral("theme.ini"));
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), 65534, 65534), 0);
    // The folder goes to the same user as the link. That shared owner is what sets this link apart
    // from the one plantForeignLink makes, and it is why it may be followed.
    ASSERT_EQ(::chown(QFile::encodeName(installed.path()).constData(), 65534, 65534), 0);
    EXPECT_TRUE(SaveBytesAtomically(link, "installer"));
    // The save replaces the file and does not rewrite it, so the handle opened earlier would still
    // show the old contents.
    check.close();
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("installer"));
}

TEST_F(SaveFileTest, ForeignLinkFurtherDownAChainIsNotFollowed) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can plant a link owned by another user";
    const CPlantedVictim planted;
    ASSERT_TRUE(planted.made());
    const QString& victim = planted.path();
    // The chain is a.p, our own link, then second, the foreign one, then the victim. Judging the
    // first link alone would let the save through.
    ASSERT_TRUE(plantForeignLink(victim, home.file(QStringLiteral("second"))));
    ASSERT_TRUE(QFile::link(home.file(QStringLiteral("second")), home.file(QStringLiteral("a.p"))));
    EXPECT_FALSE(SaveBytesAtomically(home.file(QStringLiteral("a.p")), "x"));
    EXPECT_EQ(planted.contents(), QByteArray("precious"));
}

TEST_F(SaveFileTest, NewFilesFollowTheUmaskAndExistingOnesKeepTheirMode) {
    {
        // A new file starts from 0666: less 022 that is 0644, and less 077 in the next block it is
        // 0600.
        const ScopedUmask mask(022);
        ASSERT_TRUE(SaveBytesAtomically(home.file(QStringLiteral("open.bin")), "x"));
        EXPECT_EQ(modeOf(home.file(QStringLiteral("open.bin"))), 0644u);
    }
    {
        const ScopedUmask mask(077);
        ASSERT_TRUE(SaveBytesAtomically(home.file(QStringLiteral("closed.bin")), "x"));
        EXPECT_EQ(modeOf(home.file(QStringLiteral("closed.bin"))), 0600u);
        // The file made under the open umask keeps its mode when replaced.
        ASSERT_TRUE(SaveBytesAtomically(home.file(QStringLiteral("open.bin")), "y"));
        // Had the replacement been made by the umask in force now, it would have come out as 0600.
        EXPECT_EQ(modeOf(home.file(QStringLiteral("open.bin"))), 0644u);
    }
    const ScopedUmask mask(022);
    // The umask would allow 0644 here, so the 0600 is the work of OwnerOnly.
    ASSERT_TRUE(SaveBytesAtomically(home.file(QStringLiteral("private.ini")), "x", NewFileAccess::OwnerOnly));
    EXPECT_EQ(modeOf(home.file(QStringLiteral("private.ini"))), 0600u);
}

TEST_F(SaveFileTest, FullDiskIsReportedInTheSystemsWords) {
    // /dev/full opens normally and fails writes with "no space left", which stands in for a full
    // disk without filling one.
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        GTEST_SKIP() << "no /dev/full";
    const QByteArray block(1 << 16, 'x');
    // If the device buffers, write() can report the whole block as taken and the error turns up at
    // the flush; the status has to carry it either way.
    const CStatus status =
        WriteToDescriptor(fd, [&](QIODevice& out) { return out.write(block) == block.size(); });
    ::close(fd);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), QStringLiteral("No space left on device"));
}

TEST_F(SaveFileTest, DirectoryAsTargetIsAnError) {
    ASSERT_TRUE(QDir(home.dir()).mkdir(QStringLiteral("folder.tzu")));
    const CStatus status = SaveBytesAtomically(home.file(QStringLiteral("folder.tzu")), "x");
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), QStringLiteral("Is a directory"));
}

namespace {

// A temporary left by a save killed halfway, its time set back so it is clearly stale.
void PlantTemporary(const QString& path, bool old = true) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("half");
    file.close();
    // The times are set after the file is closed, since writing would bring them up to date again.
    // Both access and modification time go back 3600 seconds, one hour.
    if (old) {
        const timespec times[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }
}

} // namespace

TEST_F(SaveFileTest, AKilledSavesTemporaryGoesAtTheNextSaveIntoItsFolder) {
    struct Case {
        const char* name;
        bool old;
        bool removed;
    };
    // A leftover is known by a leading dot, a file name, a group of lower-case base-36 digits and
    // the ending .tmp. A 64-bit number needs at most 13 such digits, so the group of 14 cannot be
    // one. Age is a separate condition: the third name has the right form and stays because it is
    // young.
    const Case cases[] = {
        {".Record1.tzu.3k9f2a1b0c.tmp", true, true},   // ours, stale
        {".other.txt.zz.tmp", true, true},             // ours, for another file of the folder
        {".Record1.tzu.3k9f2a1b0d.tmp", false, false}, // ours, but young: a save may be under way
        {".Record1.tzu.ABC.tmp", true, false},         // not our digits
        {"Record1.tzu.abc.tmp", true, false},          // not hidden
        {".Record1.tzu.abc.tmpx", true, false},
        {".tmp", true, false},
        {".x.12345678901234.tmp", true, false}, // more digits than a 64-bit number has
    };
    for (const Case& c : cases)
        PlantTemporary(home.file(QString::fromLatin1(c.name)), c.old);
    // The save is for a.bin, which none of the leftovers belongs to: clearing covers the folder,
    // not just the target's own temporaries.
    ASSERT_TRUE(SaveBytesAtomically(home.file(QStringLiteral("a.bin")), "new"));
    for (const Case& c : cases)
        EXPECT_EQ(QFileInfo::exists(home.file(QString::fromLatin1(c.name))), !c.removed) << c.name;
    EXPECT_EQ(home.read(QStringLiteral("a.bin")), QByteArray("new"));
}

TEST_F(SaveFileTest, ATemporaryAnotherSaveHoldsLockedIsLeftAlone) {
    const QString held = home.file(QStringLiteral(".b.bin.1x2y3z.tmp"));
    // Old by default and rightly named, so nothing but the lock protects it.
    PlantTemporary(held);
    const int fd = ::open(QFile::encodeName(held).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // flock ties the lock to this one open() of the file, so another open() conflicts with it even
    // in the same process. That lets the test play both saves.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ASSERT_TRUE(SaveBytesAtomically(home.file(QStringLiteral("a.bin")), "new"));
    EXPECT_TRUE(QFileInfo::exists(held));
    ::close(fd);
    // Closing the descriptor released the lock. The same file now goes, which shows that the lock
    // had kept it.
    ASSERT_TRUE(SaveBytesAtomically(home.file(QStringLiteral("a.bin")), "newer"));
    EXPECT_FALSE(QFileInfo::exists(held));
}

TEST_F(SaveFileTest, ALinkUnderATemporarysNameIsNeitherFollowedNorRemoved) {
    // This file's own name does not look like a temporary's, so harm to it could come only through
    // the link.
    home.write(QStringLiteral("keep.txt"), "keep me");
    const QString link = home.file(QStringLiteral(".a.bin.abc.tmp"));
    ASSERT_EQ(::symlink(QFile::encodeName(home.file(QStringLiteral("keep.txt"))).constData(),
                        QFile::encodeName(link).constData()),
              0);
    ASSERT_TRUE(SaveBytesAtomically(home.file(QStringLiteral("a.bin")), "new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(home.read(QStringLiteral("keep.txt")), QByteArray("keep me"));
}
