#include "core/theme/themefile.h"

#include <QByteArray>
#include <QFile>

#include "core/platform/programdir.h"
#include "core/platform/readfile.h"
#include "core/platform/savefile.h"
#include "core/sensors/sensorlog.h"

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

CStatus LoadThemeFile(std::vector<SColorTheme>& list) {
    const QString path = ThemeFilePath();
    // A FIFO or a device under this name would block or never end; only a plain file is read, as
    // the opened descriptor says.
    const CExpected<std::unique_ptr<QFile>> opened = OpenRegularFile(path);
    if (!opened)
        return CStatus::ok();
    QFile& file = **opened;
    std::array<char, SColorTheme::kSize> record{};
    for (std::size_t read = 0; read < kMaxThemes; ++read) {
        if (file.read(record.data(), record.size()) != static_cast<qint64>(record.size()))
            return CStatus::ok();
        list.push_back(SColorTheme::decode(record));
    }
    // One more whole record means the file is over the limit; the rest is never read.
    if (file.read(record.data(), record.size()) != static_cast<qint64>(record.size()))
        return CStatus::ok();
    const QString reason =
        QStringLiteral("%1 holds more than %2 themes; only the first %2 are read").arg(path).arg(kMaxThemes);
    qCWarning(lcSensors).noquote() << reason;
    return SError{reason};
}

CStatus SaveThemeFile(const std::vector<SColorTheme>& list) {
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(list.size() * SColorTheme::kSize));
    for (const SColorTheme& theme : list) {
        const auto record = theme.encode();
        bytes.append(record.data(), static_cast<qsizetype>(record.size()));
    }
    return SaveBytesAtomically(ThemeFilePath(), bytes);
}
