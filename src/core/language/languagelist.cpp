#include "core/language/languagelist.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>

#include "core/settings/inifile.h"

std::vector<SLanguageEntry> ListLanguageFiles(const QString& dir) {
    std::vector<SLanguageEntry> entries;
    const QFileInfoList files = QDir(dir).entryInfoList(
        {QStringLiteral("*.lng")}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDir::Name | QDir::IgnoreCase);
    const QString common = QStringLiteral("Common");
    for (const QFileInfo& file : files) {
        const IniFile ini(file.filePath());
        const QString name = ini.readString(common, QStringLiteral("language"), QString());
        // A folder, a file that cannot be read or one without a language name would only be a
        // blank line in a list to choose from: nobody could tell what choosing it does.
        const bool usable = file.isFile() && file.isReadable() && !name.trimmed().isEmpty();
        entries.push_back(SLanguageEntry{file.fileName(), name,
                                         ini.readInt(common, QStringLiteral("lang_ID"), -1), usable});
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
