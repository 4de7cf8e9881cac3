#include "core/theme/themefile.h"

#include <QByteArray>
#include <QFile>

#include "core/platform/programdir.h"
#include "core/platform/readfile.h"
#include "core/platform/savefile.h"

QString ThemeFilePath() {
    return ProgramFile(QStringLiteral("themes"));
}

std::vector<SColorTheme> DecodeThemes(std::span<const char> bytes) {
    std::vector<SColorTheme> themes;
    const std::size_t count = bytes.size() / SColorTheme::kSize;
    themes.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        themes.push_back(
            SColorTheme::decode(bytes.subspan(i * SColorTheme::kSize).first<SColorTheme::kSize>()));
    return themes;
}

void LoadThemeFile(std::vector<SColorTheme>& list) {
    const QString path = ThemeFilePath();
    // A FIFO or a device under this name would block or never end; only a plain file is read, as
    // the opened descriptor says.
    const Expected<std::unique_ptr<QFile>> opened = OpenRegularFile(path);
    if (!opened)
        return;
    QFile& file = **opened;
    std::array<char, SColorTheme::kSize> record{};
    while (file.read(record.data(), record.size()) == static_cast<qint64>(record.size()))
        list.push_back(SColorTheme::decode(record));
}

Status SaveThemeFile(const std::vector<SColorTheme>& list) {
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(list.size() * SColorTheme::kSize));
    for (const SColorTheme& theme : list) {
        const auto record = theme.encode();
        bytes.append(record.data(), static_cast<qsizetype>(record.size()));
    }
    return SaveBytesAtomically(ThemeFilePath(), bytes);
}
