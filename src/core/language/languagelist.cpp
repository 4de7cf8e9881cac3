#include "core/language/languagelist.h"

#include <algorithm>

#include <QByteArrayView>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "core/platform/filename.h"
#include "core/settings/inifile.h"

#ifdef Q_OS_UNIX
#include <dirent.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// The folder's entries matching "*.lng" (case-insensitive, as the dialog always matched), taken by the
// bytes of their names: a name that is not UTF-8 is still listed, and reads back as the same file
// (FileNameFromNative), where a decoded listing would replace its bytes and lose it.
QStringList languageFileNames(const QString& dir) {
    QStringList names;
    DIR* folder = ::opendir(NativeFileName(dir).constData());
    if (!folder)
        return names;
    while (const dirent* entry = ::readdir(folder)) {
        const QByteArrayView name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        if (name.size() >= 4 && name.last(4).compare(QByteArrayView(".lng"), Qt::CaseInsensitive) == 0)
            names.push_back(FileNameFromNative(name));
    }
    ::closedir(folder);
    return names;
}
#else
QStringList languageFileNames(const QString& dir) {
    return QDir(dir).entryList({QStringLiteral("*.lng")},
                               QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}
#endif

} // namespace

std::vector<SLanguageEntry> ListLanguageFiles(const QString& dir) {
    QStringList names = languageFileNames(dir);
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    std::vector<SLanguageEntry> entries;
    const QString common = QStringLiteral("Common");
    for (const QString& fileName : names) {
        const QFileInfo file(dir + QLatin1Char('/') + fileName);
        const CIniFile ini(file.filePath());
        const QString name = ini.readString(common, QStringLiteral("language"), QString());
        // A folder, a file that cannot be read or one without a language name would only be a
        // blank line in a list to choose from: nobody could tell what choosing it does.
        const bool usable = file.isFile() && file.isReadable() && !name.trimmed().isEmpty();
        entries.push_back(
            SLanguageEntry{fileName, name, ini.readInt(common, QStringLiteral("lang_ID"), -1), usable});
    }
    return entries;
}

std::vector<SLanguageEntry> ListLanguageFiles(const QString& dir, const QString& sharedDir) {
    std::vector<SLanguageEntry> entries = ListLanguageFiles(dir);
    if (sharedDir.isEmpty() || QDir(sharedDir) == QDir(dir))
        return entries;
    for (SLanguageEntry& shared : ListLanguageFiles(sharedDir)) {
        const bool own = std::any_of(entries.cbegin(), entries.cend(), [&](const SLanguageEntry& e) {
            return e.fileName.compare(shared.fileName, Qt::CaseInsensitive) == 0;
        });
        if (!own)
            entries.push_back(std::move(shared));
    }
    std::stable_sort(entries.begin(), entries.end(), [](const SLanguageEntry& a, const SLanguageEntry& b) {
        return a.fileName.compare(b.fileName, Qt::CaseInsensitive) < 0;
    });
    return entries;
}
