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

SLockHolder holderOf(const QLockFile& lock) {
    SLockHolder holder;
    lock.getLockInfo(&holder.pid, &holder.host, &holder.application);
    return holder;
}

} // namespace

QString DescribeLockHolder(const SLockHolder& holder) {
    const QString application =
        holder.application.isEmpty() ? QStringLiteral("?") : QFileInfo(holder.application).fileName();
    const QString host = holder.host.isEmpty() ? QStringLiteral("?") : holder.host;
    return QStringLiteral("process %1 (%2) on %3").arg(holder.pid).arg(application, host);
}

QString CFileUpdateLock::lockFileName(const QString& path) {
    const CExpected<QString> target = ResolveWriteTarget(path);
    const QFileInfo info(target ? *target : path);
    return info.absoluteDir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".lock"));
}

CExpected<CFileUpdateLock> CFileUpdateLock::acquire(const QString& path, std::chrono::milliseconds wait) {
    CFileUpdateLock result;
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
            return SError{
                QStringLiteral("%1 is being changed by %2").arg(path, DescribeLockHolder(holderOf(*lock)))};
        QThread::msleep(static_cast<unsigned long>(kPoll.count()));
    }
}

CFileUpdateLock::CFileUpdateLock(CFileUpdateLock&&) noexcept = default;
CFileUpdateLock& CFileUpdateLock::operator=(CFileUpdateLock&&) noexcept = default;
CFileUpdateLock::~CFileUpdateLock() = default;

QString CProgramFolderLock::fileName() {
    return QStringLiteral("Momentrix.lock");
}

CExpected<CProgramFolderLock> CProgramFolderLock::acquire(const QString& folder, SLockHolder* holder) {
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(fileName()));
    // Held for days: only a holder that no longer runs makes it stale, never its age.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        CProgramFolderLock result;
        result.m_lock = std::move(lock);
        return result;
    }
    if (lock->error() != QLockFile::LockFailedError)
        return CProgramFolderLock(); // a folder nothing can be written to: no copy can harm another there
    const SLockHolder taken = holderOf(*lock);
    if (holder)
        *holder = taken;
    return SError{FolderTakenMessage(folder, taken)};
}

CProgramFolderLock::CProgramFolderLock(CProgramFolderLock&&) noexcept = default;
CProgramFolderLock& CProgramFolderLock::operator=(CProgramFolderLock&&) noexcept = default;
CProgramFolderLock::~CProgramFolderLock() = default;

QString FolderTakenMessage(const QString& folder, const SLockHolder& holder) {
    return QStringLiteral("The program folder %1 is in use by %2; one program works in one program folder")
        .arg(QDir::toNativeSeparators(folder), DescribeLockHolder(holder));
}
