#include "core/platform/filelock.h"

#include "core/platform/savefile.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>

#include <utility>

namespace {

// Locks are held for the few milliseconds of one read and one replacement; a short poll keeps a
// waiting writer from sleeping long after the lock came free.
constexpr auto kPoll = std::chrono::milliseconds(15);

LockHolder holderOf(const QLockFile& lock) {
    LockHolder holder;
    lock.getLockInfo(&holder.pid, &holder.host, &holder.application);
    return holder;
}

} // namespace

QString DescribeLockHolder(const LockHolder& holder) {
    const QString application =
        holder.application.isEmpty() ? QStringLiteral("?") : QFileInfo(holder.application).fileName();
    const QString host = holder.host.isEmpty() ? QStringLiteral("?") : holder.host;
    return QStringLiteral("process %1 (%2) on %3").arg(holder.pid).arg(application, host);
}

QString FileUpdateLock::lockFileName(const QString& path) {
    const Expected<QString> target = ResolveWriteTarget(path);
    const QFileInfo info(target ? *target : path);
    return info.absoluteDir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".lock"));
}

Expected<FileUpdateLock> FileUpdateLock::acquire(const QString& path, std::chrono::milliseconds wait) {
    FileUpdateLock result;
    auto lock = std::make_unique<QLockFile>(lockFileName(path));
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (lock->tryLock(0)) {
            result.m_lock = std::move(lock);
            return result;
        }
        if (lock->error() != QLockFile::LockFailedError)
            return result; // no lock can be made here; the write reports why it cannot either
        if (std::chrono::steady_clock::now() >= deadline)
            return Error{
                QStringLiteral("%1 is being changed by %2").arg(path, DescribeLockHolder(holderOf(*lock)))};
        QThread::msleep(static_cast<unsigned long>(kPoll.count()));
    }
}

FileUpdateLock::FileUpdateLock(FileUpdateLock&&) noexcept = default;
FileUpdateLock& FileUpdateLock::operator=(FileUpdateLock&&) noexcept = default;
FileUpdateLock::~FileUpdateLock() = default;

QString ProgramFolderLock::fileName() {
    return QStringLiteral("Momentrix.lock");
}

Expected<ProgramFolderLock> ProgramFolderLock::acquire(const QString& folder, LockHolder* holder) {
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(fileName()));
    // Held for days: only a holder that no longer runs makes it stale, never its age.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        ProgramFolderLock result;
        result.m_lock = std::move(lock);
        return result;
    }
    if (lock->error() != QLockFile::LockFailedError)
        return ProgramFolderLock(); // a folder nothing can be written to: no copy can harm another there
    const LockHolder taken = holderOf(*lock);
    if (holder)
        *holder = taken;
    return Error{FolderTakenMessage(folder, taken)};
}

ProgramFolderLock::ProgramFolderLock(ProgramFolderLock&&) noexcept = default;
ProgramFolderLock& ProgramFolderLock::operator=(ProgramFolderLock&&) noexcept = default;
ProgramFolderLock::~ProgramFolderLock() = default;

QString FolderTakenMessage(const QString& folder, const LockHolder& holder) {
    return QStringLiteral("The program folder %1 is in use by %2; one program works in one program folder")
        .arg(QDir::toNativeSeparators(folder), DescribeLockHolder(holder));
}
