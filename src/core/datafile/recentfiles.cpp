#include "core/datafile/recentfiles.h"

#include <QDir>
#include <QFileInfo>

#include "core/platform/registry.h"
#include "core/platform/storedranges.h"

namespace {

QString valueName(int index) {
    return QStringLiteral("RecentFile%1").arg(index + 1);
}

// One spelling per file, so "./a.tzu" and "/home/u/a.tzu" are one entry.
QString normalised(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

namespace RecentFiles {

QStringList Load() {
    const CRegistryKey key = CRegistryKey::openReadOnly();
    QStringList files;
    if (!key.isOpen())
        return files;
    for (int i = 0; i < kLimit; ++i) {
        // An entry the menu could not show or the file system could not be asked about (relative,
        // huge, with control characters) is no entry.
        const QString path = key.readString(valueName(i)).value_or(QString());
        if (StoredRange::IsRecentFile(path) && !files.contains(path))
            files.append(path);
    }
    return files;
}

bool Store(const QStringList& files) {
    CRegistryKey key = CRegistryKey::openOrCreate();
    if (!key.isOpen())
        return false;
    for (int i = 0; i < kLimit; ++i)
        key.writeString(valueName(i), files.value(i));
    return key.flush();
}

QStringList Added(const QStringList& files, const QString& path) {
    const QString entry = normalised(path);
    QStringList result = Removed(files, entry);
    result.prepend(entry);
    while (result.size() > kLimit)
        result.removeLast();
    return result;
}

QStringList Removed(const QStringList& files, const QString& path) {
    const QString entry = normalised(path);
    QStringList result;
    for (const QString& file : files)
        if (normalised(file) != entry)
            result.append(file);
    return result;
}

} // namespace RecentFiles
