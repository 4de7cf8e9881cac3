#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// The program's name and version as the windows show them.

// The executable's file name without its folder and without the four characters that start at its
// first dot ("Momentrix.exe" -> "Momentrix"); a name without a dot is returned unchanged.
QString GetProgramBaseName();
QString ProgramBaseNameOf(const QString& fileName);

// The file version the build stamps into the program ("3.0.0.50"); empty when the build has none.
QString GetFileVersionText();

// The version up to, not including, its second dot: "3.0" for "3.0.0.50".
QString GetShortVersion();
QString ShortVersionOf(const QString& version);

// "version.txt" of the program folder: its first 100 bytes, cut at the first zero byte, in the
// Windows code page. nullopt when the file does not exist or cannot be read.
std::optional<QString> ReadVersionFile(const QString& path);
QString VersionFileText(QByteArrayView bytes);
QString VersionFilePath();
