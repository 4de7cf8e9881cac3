/*
 * Derives the program's display name from the executable's file name, its version from the build's
 * text, and an optional version text from a file. The functions that take a string or bytes do the
 * cutting; the others fetch the input and pass it on.
 */
#include "core/version/programversion.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>

#include "core/platform/cp1251.h"
#include "core/platform/programdir.h"
#include "core/platform/readfile.h"
#include "version.h"

namespace {
constexpr qsizetype kVersionFileBytes = 100;
constexpr qsizetype kExtensionLength = 4; // ".exe"
} // namespace

QString ProgramBaseNameOf(const QString& fileName) {
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return fileName;
    QString name = fileName;
    // QString::remove stops at the end of the string, so a shorter extension is handled too:
    // "tool.sh" becomes "tool".
    name.remove(dot, kExtensionLength);
    return name;
}

QString GetProgramBaseName() {
    return ProgramBaseNameOf(QFileInfo(ExecutablePath()).fileName());
}

QString GetFileVersionText() {
    return QStringLiteral(MOMENTRIX_VERSION_TEXT);
}

QString ShortVersionOf(const QString& version) {
    const qsizetype first = version.indexOf(QLatin1Char('.'));
    if (first < 0)
        return version;
    const qsizetype second = version.indexOf(QLatin1Char('.'), first + 1);
    // With a single dot, as in "3.0", there is nothing to cut.
    return second < 0 ? version : version.left(second);
}

QString GetShortVersion() {
    return ShortVersionOf(GetFileVersionText());
}

QString VersionFileText(QByteArrayView bytes) {
    // The limit is applied again here because callers may pass more than 100 bytes, and first()
    // must not exceed the view's size.
    QByteArrayView head = bytes.first(std::min(bytes.size(), kVersionFileBytes));
    const qsizetype zero = head.indexOf('\0');
    if (zero >= 0)
        head = head.first(zero);
    return FromCp1251(head);
}

QString VersionFilePath() {
    return ProgramDataFile(QStringLiteral("version.txt"));
}

std::optional<QString> ReadVersionFile(const QString& path) {
    const CExpected<std::unique_ptr<QFile>> file = OpenRegularFile(path);
    if (!file)
        return std::nullopt;
    return VersionFileText((*file)->read(kVersionFileBytes));
}
