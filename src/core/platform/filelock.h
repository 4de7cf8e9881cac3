#pragma once

#include "core/result.h"

#include <QString>

#include <chrono>
#include <memory>

class QLockFile;

// Who holds a lock file, as the lock file itself records it.
struct SLockHolder {
    qint64 pid = 0;
    QString host;
    QString application;
};

// "process 1234 (momentrix) on bench-3", for messages.
QString DescribeLockHolder(const SLockHolder& holder);

// A lock of one file for a read-modify-write. Every process that changes the file takes it first,
// so two writers never both read the same old content and one of them drop the other's change.
// The lock is a lock file beside the file, ".NAME.lock" (the settings engine keeps "NAME.lock" for
// itself); one left by a process that no longer runs on this machine is stale and taken over. A
// link is locked where it leads, as the save helper writes there.
class CFileUpdateLock final {
public:
    static constexpr std::chrono::milliseconds kDefaultWait{10000};

    // Waits up to `wait` for the lock. A folder where no lock file can be made (read-only, missing)
    // gives an empty lock: the write that follows fails there with its own reason. Fails only when
    // another process keeps the lock for the whole wait.
    static CExpected<CFileUpdateLock> acquire(const QString& path,
                                              std::chrono::milliseconds wait = kDefaultWait);

    CFileUpdateLock(CFileUpdateLock&&) noexcept;
    CFileUpdateLock& operator=(CFileUpdateLock&&) noexcept;
    ~CFileUpdateLock();

    bool holds() const { return m_lock != nullptr; }
    // The name of the lock file that guards `path`.
    static QString lockFileName(const QString& path);

private:
    CFileUpdateLock() = default;
    std::unique_ptr<QLockFile> m_lock;
};

// One program per program folder: the window, and the commands that write the journal or the
// temporary files, hold "Momentrix.lock" in the program folder for their whole life. A lock whose
// process has ended on this machine is stale and taken over; a lock held from another machine on
// a shared folder is never taken over.
class CProgramFolderLock final {
public:
    // The lock file's name in the program folder.
    static QString fileName();

    // Takes the lock of `folder` at once, or says who holds it (in the error, and in `holder` when
    // given). A folder where no lock file can be made gives an empty lock: nothing is written there.
    static CExpected<CProgramFolderLock> acquire(const QString& folder, SLockHolder* holder = nullptr);
    bool holds() const { return m_lock != nullptr; }

    CProgramFolderLock(CProgramFolderLock&&) noexcept;
    CProgramFolderLock& operator=(CProgramFolderLock&&) noexcept;
    ~CProgramFolderLock();

private:
    CProgramFolderLock() = default;
    std::unique_ptr<QLockFile> m_lock;
};

// The message a second copy gives when another process holds the folder.
QString FolderTakenMessage(const QString& folder, const SLockHolder& holder);
