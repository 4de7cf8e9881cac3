/*
 * Decides which folder the program's files are read from and written to. ProgramDir() takes the
 * MOMENTRIX_HOME override or else a result worked out once: the per-user folder for a bin/share
 * installation, the executable's folder when it is writable, and otherwise the per-user folder
 * filled with copies from beside the executable. ProgramDataFile() looks there first and then in
 * the shared installation folder.
 */
#include "core/platform/programdir.h"

#include "core/platform/filename.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>

#include <mutex>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

QString executablePathUncached() {
    // Qt knows the executable's path only once the application object exists; before that, Linux
    // is asked directly.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
#ifdef Q_OS_LINUX
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
#else
    return {};
#endif
}

} // namespace

bool IsWritableFolder(const QString& dir) {
    // QFileInfo::isWritable looks at permission bits only; a read-only mount or an ACL can still
    // refuse, so try for real, with a new file under a name of our own: opening an existing name
    // for writing would follow a link planted under it and empty whatever it points to.
#ifdef Q_OS_UNIX
    const QByteArray folder = NativeFileName(dir);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray probe = folder + "/.momentrix-write-probe-" +
                                 QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        // O_EXCL makes the open fail on any existing name, a link included, so the file unlinked
        // below is the one created here.
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.constData());
            return true;
        }
        // Only a name collision is worth another random name; any other error means the folder
        // refuses new files.
        if (errno != EEXIST)
            return false;
    }
    return false;
#else
    // QTemporaryFile fills in the XXXXXX and removes the file when it is destroyed.
    QTemporaryFile probe(dir + QStringLiteral("/.momentrix-write-probe-XXXXXX"));
    return probe.open();
#endif
}

namespace {

// Copies the files under `from`, subfolders included, to the same relative places under `to`.
// Targets that exist are kept, so the user's changes survive the next start, while a file deleted
// there is copied again. Executables are left out.
void seedFrom(const QString& from, const QString& to) {
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = QDir(from).relativeFilePath(source);
        const QString target = to + QLatin1Char('/') + relative;
        if (QFileInfo(source).isExecutable() || QFileInfo::exists(target))
            continue;
        // QFile::copy does not create missing folders.
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(source, target);
    }
}

QString userDataDir() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Momentrix");
}

// The files the program writes back that an installation ships with their first contents.
const char* const kSeededFromInstallation[] = {"Settings.INI"};

// Runs inside ProgramDir()'s call_once, so nothing called from here may call ProgramDir() itself:
// that would wait on its own unfinished call.
QString resolveInstalledDir() {
    const QString exeDir = ExecutableDir();
    if (const QString shared = InstalledDataDirFor(exeDir); !shared.isEmpty()) {
        // Never the executable's folder: /usr/bin is no place for settings, even for root.
        const QString userDir = userDataDir();
        QDir().mkpath(userDir);
        for (const char* name : kSeededFromInstallation) {
            const QString target = userDir + QLatin1Char('/') + QLatin1String(name);
            const QString source = shared + QLatin1Char('/') + QLatin1String(name);
            if (!QFileInfo::exists(target) && QFileInfo(source).isFile())
                QFile::copy(source, target); // a failure leaves the program's defaults
        }
        return userDir;
    }
    if (exeDir.isEmpty() || IsWritableFolder(exeDir))
        return exeDir;
    const QString userDir = userDataDir();
    seedFrom(exeDir, userDir);
    return userDir;
}

} // namespace

QString ExecutablePath() {
    return executablePathUncached();
}

QString ExecutableDir() {
    const QString path = ExecutablePath();
    if (path.isEmpty())
        return QDir::currentPath();
    return QFileInfo(path).absolutePath();
}

QString ProgramDir() {
    // Read on every call and never cached, so a change of the variable takes effect at once.
    const QString overridden = qEnvironmentVariable("MOMENTRIX_HOME");
    if (!overridden.isEmpty())
        return QDir::cleanPath(QDir(overridden).absolutePath());
    static std::once_flag once;
    static QString resolved;
    std::call_once(once, [] { resolved = resolveInstalledDir(); });
    return resolved;
}

QString ProgramFile(const QString& name) {
    return ProgramDir() + QLatin1Char('/') + name;
}

QString InstalledDataDirFor(const QString& executableDir) {
    const QDir bin(executableDir);
    // The empty test matters because QDir takes an empty path for the current directory.
    if (executableDir.isEmpty() || bin.dirName() != QLatin1String("bin"))
        return {};
    // For /usr/bin this gives /usr/share/momentrix.
    const QString shared = QDir::cleanPath(bin.absoluteFilePath(QStringLiteral("../share/momentrix")));
    return QFileInfo(shared).isDir() ? shared : QString();
}

QString InstalledDataDir() {
    static std::once_flag once;
    static QString resolved;
    // Depends on the executable alone: with MOMENTRIX_HOME set, files absent from that folder are
    // still found in the installation.
    std::call_once(once, [] { resolved = InstalledDataDirFor(ExecutableDir()); });
    return resolved;
}

QString ProgramDataFile(const QString& name) {
    const QString own = ProgramFile(name);
    if (QFileInfo::exists(own))
        return own;
    if (const QString shared = InstalledDataDir(); !shared.isEmpty()) {
        const QString installed = shared + QLatin1Char('/') + name;
        if (QFileInfo::exists(installed))
            return installed;
    }
    return own;
}
