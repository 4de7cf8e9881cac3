#include "core/platform/programdir.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <mutex>

namespace {

QString executablePathUncached() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
#ifdef Q_OS_LINUX
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
#else
    return {};
#endif
}

bool isWritableDir(const QString& dir) {
    // QFileInfo::isWritable looks at permission bits only; a read-only mount or an ACL
    // can still refuse, so try for real.
    QFile probe(dir + QStringLiteral("/.momentrix-write-probe"));
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    probe.remove();
    return true;
}

void seedFrom(const QString& from, const QString& to) {
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = QDir(from).relativeFilePath(source);
        const QString target = to + QLatin1Char('/') + relative;
        if (QFileInfo(source).isExecutable() || QFileInfo::exists(target))
            continue;
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(source, target);
    }
}

QString resolveInstalledDir() {
    const QString exeDir = ExecutableDir();
    if (exeDir.isEmpty() || isWritableDir(exeDir))
        return exeDir;
    const QString userDir =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Momentrix");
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
