#include "core/language/languagelist.h"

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
        entries.push_back(SLanguageEntry{file.fileName(),
                                         ini.readString(common, QStringLiteral("language"), QString()),
                                         ini.readInt(common, QStringLiteral("lang_ID"), -1)});
    }
    return entries;
}
