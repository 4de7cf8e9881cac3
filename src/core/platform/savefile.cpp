/*
 * Replaces files as a whole, and opens files for appending. On Unix, symbolic links are resolved
 * first; a CAtomicSave then creates a locked temporary beside the target, and commit() writes,
 * syncs and closes it and renames it over the target, so a reader finds either the old content or
 * the new. m_fd and m_temporary record what is still to be cleaned up, and discard() acts on them
 * when a save fails or is abandoned. Elsewhere begin() just remembers the path and QSaveFile does
 * the work in commit().
 */
#include "core/platform/savefile.h"

#include "core/platform/filename.h"
#include "core/platform/readfile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <utility>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#endif

#ifdef Q_OS_UNIX

namespace {

constexpr int kMaxLinkHops = 40; // the kernel's own limit

SError systemError(int error) {
    return SError{SystemErrorText(error)};
}

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return path.left(slash);
}

QByteArray baseNameOf(const QByteArray& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

CExpected<QByteArray> readLink(const QByteArray& link) {
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink(link.constData(), target.data(), static_cast<std::size_t>(target.size()));
    if (n < 0)
        return systemError(errno);
    // readlink() cuts a long target without an error, so a result that fills the buffer may be
    // incomplete and is refused.
    if (n >= target.size())
        return systemError(ENAMETOOLONG);
    target.truncate(n);
    return target;
}

// Follows links one at a time so that each one's owner can be checked first. This concerns the
// last part of the path; links among its folders are left to the kernel.
CExpected<QByteArray> resolveTarget(QByteArray path) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat link {};
        if (::lstat(path.constData(), &link) != 0) {
            if (errno == ENOENT)
                return path; // a new file
            return systemError(errno);
        }
        if (!S_ISLNK(link.st_mode))
            return path;
        const QByteArray folder = folderOf(path);
        struct stat folderInfo {};
        if (::stat(folder.constData(), &folderInfo) != 0)
            return systemError(errno);
        // In a folder that several users can write to, another user's link would otherwise decide
        // which file is written.
        if (link.st_uid != ::geteuid() && link.st_uid != folderInfo.st_uid)
            return SError{QStringLiteral("refusing to follow the symbolic link %1: it belongs to neither "
                                         "this user nor the owner of its folder")
                              .arg(FileNameFromNative(path))};
        CExpected<QByteArray> target = readLink(path);
        if (!target)
            return SError{target.error()};
        // A relative target counts from the link's own folder: /a/b pointing to c gives /a/c.
        path = target->startsWith('/') ? *target : folder + '/' + *target;
    }
    return systemError(ELOOP);
}

// A temporary younger than this may be one whose save has created it and not yet locked it, or
// has closed it and not yet renamed it.
constexpr std::time_t kStaleAfterSeconds = 60;

// Whether a name is one of our temporaries: "." NAME "." up to 13 base-36 digits ".tmp".
bool IsTemporaryName(const QByteArray& name) {
    if (!name.startsWith('.') || !name.endsWith(".tmp"))
        return false;
    // Drops the leading dot and .tmp: .a.ini.3k.tmp leaves a.ini.3k, which splits at its last dot
    // into the name and the random part.
    const QByteArray inner = name.mid(1, name.size() - 5);
    const qsizetype dot = inner.lastIndexOf('.');
    if (dot <= 0)
        return false;
    const QByteArray random = inner.mid(dot + 1);
    // A 64-bit number has at most 13 digits in base 36. createTemporary builds its names that way,
    // so the two have to change together.
    if (random.isEmpty() || random.size() > 13)
        return false;
    for (const char c : random)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')))
            return false;
    return true;
}

// Removes what saves killed halfway left in `folder`: our own temporaries only (our name pattern,
// regular files of this user), only those no save holds locked and none younger than a minute.
void removeStaleTemporaries(const QByteArray& folder) {
    // Cleaning up is a side task: a folder or file that cannot be opened is passed over and the
    // save goes on.
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!IsTemporaryName(name))
            continue;
        // O_NOFOLLOW fails on a link, and O_NONBLOCK keeps a FIFO with a matching name from
        // holding up the save.
        const int fd =
            ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A time stamp in the future gives a negative age, which keeps the file. Closing the
        // descriptor also drops the lock.
        struct stat opened {};
        struct stat named {};
        // The lock is taken on the file opened; the name is removed only while it still names that
        // file.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
            now - opened.st_mtime >= kStaleAfterSeconds && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// Creates a new file next to the target under a name nobody else can have chosen, locked for as
// long as it is open so that no other save takes it for a stale one.
int createTemporary(const QByteArray& target, mode_t mode, QByteArray& name, int& error) {
    // The temporary shares the target's folder because rename() cannot cross file systems.
    const QByteArray stem = folderOf(target) + "/." + baseNameOf(target) + '.';
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = stem + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            ::flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        // A taken name is worth another random number; other errors, such as missing rights, end
        // the attempts.
        if (errno != EEXIST) {
            error = errno;
            return -1;
        }
    }
    error = EEXIST;
    return -1;
}

} // namespace

CExpected<QString> ResolveWriteTarget(const QString& path) {
    CExpected<QByteArray> target = resolveTarget(NativeFileName(path));
    if (!target)
        return SError{target.error()};
    return FileNameFromNative(*target);
}

CExpected<std::unique_ptr<QFile>> OpenForAppend(const QString& path) {
    const CExpected<QByteArray> target = resolveTarget(NativeFileName(path));
    if (!target)
        return SError{target.error()};
    // The target is no link (it was resolved): O_NOFOLLOW keeps one swapped in meanwhile out.
    const int fd =
        ::open(target->constData(),
               O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return systemError(errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return SError{QStringLiteral("not a regular file")};
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    auto file = std::make_unique<QFile>();
    // On success the QFile owns the descriptor and closes it; after a failure it has to be closed
    // here.
    if (!file->open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return SError{file->errorString()};
    }
    return file;
}

// The descriptor stays open whatever the outcome; closing it is the caller's job. The flush must
// precede fsync(), which covers just what has left QFile's buffer.
CStatus WriteToDescriptor(int fd, const std::function<bool(QIODevice&)>& writer) {
    QFile out;
    if (!out.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        return SError{out.errorString()};
    const bool written = writer(out);
    // Buffered bytes reach the descriptor here; a full disk shows at the latest now.
    const bool flushed = out.flush();
    if (out.error() != QFileDevice::NoError)
        return SError{out.errorString()};
    if (!written || !flushed)
        return SError{QStringLiteral("write failed")};
    // EINVAL and EROFS mean the descriptor is of a kind that cannot be synced, such as a pipe, and
    // do not count as a failed write.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        return systemError(errno);
    return CStatus::ok();
}

// Creates the temporary before any content is produced, so a missing folder or a directory in the
// target's place shows up early. The target itself is not changed yet.
CExpected<CAtomicSave> CAtomicSave::begin(const QString& path, NewFileAccess access) {
    const CExpected<QByteArray> target = resolveTarget(NativeFileName(path));
    if (!target)
        return SError{target.error()};
    struct stat existing {};
    const bool exists = ::stat(target->constData(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return systemError(EISDIR);
    // Created 0666 (or 0600) so the umask applies as to any new file; an existing file's own
    // permissions are put on the replacement.
    const mode_t mode = access == NewFileAccess::OwnerOnly ? 0600 : 0666;
    removeStaleTemporaries(folderOf(*target));
    CAtomicSave save;
    int error = 0;
    save.m_fd = createTemporary(*target, mode, save.m_temporary, error);
    if (save.m_fd < 0)
        return systemError(error);
    save.m_target = *target;
    save.m_path = path;
    save.m_access = access;
    // fchmod() ignores the umask and overrides the mode above: a file of 0644 stays 0644 even with
    // OwnerOnly, which matters for new files alone.
    if (exists && S_ISREG(existing.st_mode))
        ::fchmod(save.m_fd, existing.st_mode & 07777);
    return save;
}

// May run repeatedly, as it resets both members. After a successful commit() both are already
// unset, so the renamed file is not touched.
void CAtomicSave::discard() {
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    m_fd = -1;
    m_temporary.clear();
}

CStatus CAtomicSave::commit(const std::function<bool(QIODevice&)>& writer) {
    // This also answers a second commit() and one on a moved-from object.
    if (m_fd < 0)
        return systemError(EBADF);
    const CStatus written = WriteToDescriptor(m_fd, writer);
    if (!written) {
        discard();
        return written;
    }
    const int fd = m_fd;
    // Given up before close(): the number may be reused elsewhere in the process even when close()
    // reports an error, and discard() must not close it again.
    m_fd = -1;
    if (::close(fd) != 0) {
        // Saved first, since the calls in discard() can overwrite errno.
        const int error = errno;
        discard();
        return systemError(error);
    }
    // The one step that changes the target. It follows the sync, so that the name does not move to
    // content still waiting to be written.
    if (::rename(m_temporary.constData(), m_target.constData()) != 0) {
        const int error = errno;
        discard();
        return systemError(error);
    }
    m_temporary.clear();
    return CStatus::ok();
}

#else

CExpected<QString> ResolveWriteTarget(const QString& path) {
    return path;
}

CExpected<std::unique_ptr<QFile>> OpenForAppend(const QString& path) {
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append))
        return SError{file->errorString()};
    if (file->isSequential())
        return SError{QStringLiteral("not a regular file")};
    return file;
}

CStatus WriteToDescriptor(int fd, const std::function<bool(QIODevice&)>& writer) {
    QFile out;
    if (!out.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        return SError{out.errorString()};
    if (!writer(out) || !out.flush())
        return SError{out.error() != QFileDevice::NoError ? out.errorString()
                                                          : QStringLiteral("write failed")};
    return CStatus::ok();
}

// Nothing touches the disk yet, so a bad path shows up in commit().
CExpected<CAtomicSave> CAtomicSave::begin(const QString& path, NewFileAccess access) {
    CAtomicSave save;
    save.m_path = path;
    save.m_access = access;
    return save;
}

// There is nothing to clean up, as the QSaveFile lives inside commit().
void CAtomicSave::discard() {}

CStatus CAtomicSave::commit(const std::function<bool(QIODevice&)>& writer) {
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return SError{file.errorString()};
    if (!writer(file)) {
        const QString reason =
            file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("write failed");
        // The writer filled QSaveFile's own temporary; cancelling leaves the target with its old
        // content.
        file.cancelWriting();
        return SError{reason};
    }
    if (!file.commit())
        return SError{file.errorString()};
    return CStatus::ok();
}

#endif

// Leaves `other` with -1 and no name, so its destructor neither closes the descriptor nor removes
// the temporary now owned here.
CAtomicSave::CAtomicSave(CAtomicSave&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_temporary(std::exchange(other.m_temporary, {})),
      m_target(std::move(other.m_target)), m_path(std::move(other.m_path)), m_access(other.m_access) {}

CAtomicSave& CAtomicSave::operator=(CAtomicSave&& other) noexcept {
    if (this != &other) {
        // Without this the save held so far would leak its descriptor and leave its temporary
        // behind. It is also why self-assignment is excluded: the save would destroy itself.
        discard();
        m_fd = std::exchange(other.m_fd, -1);
        m_temporary = std::exchange(other.m_temporary, {});
        m_target = std::move(other.m_target);
        m_path = std::move(other.m_path);
        m_access = other.m_access;
    }
    return *this;
}

// A save dropped without commit() removes its temporary and leaves the target alone.
CAtomicSave::~CAtomicSave() {
    discard();
}

CStatus SaveFileAtomically(const QString& path, const std::function<bool(QIODevice&)>& writer,
                           NewFileAccess access) {
    CExpected<CAtomicSave> save = CAtomicSave::begin(path, access);
    if (!save)
        return SError{save.error()};
    return save->commit(writer);
}

CStatus SaveBytesAtomically(const QString& path, const QByteArray& bytes, NewFileAccess access) {
    // A short write counts as a failure, so partial content does not replace the target.
    return SaveFileAtomically(
        path, [&bytes](QIODevice& out) { return out.write(bytes) == bytes.size(); }, access);
}
