#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

#include <memory>

// Every file the program reads is opened here. Only a regular file is read, as the opened descriptor
// says (a name checked first could be swapped before the open); the open itself never waits, so a
// FIFO or a device planted under a file's name gives an error instead of a hang; and a file larger
// than its format can sensibly be is refused before anything is allocated for it.
namespace FileLimit {
inline constexpr qint64 kNone = -1;
// Settings, language files, the registry store: text files of a few hundred lines.
inline constexpr qint64 kTextFile = qint64(4) << 20;
} // namespace FileLimit

// The file opened for reading, positioned at its start.
CExpected<std::unique_ptr<QFile>> OpenRegularFile(const QString& path, qint64 maxBytes = FileLimit::kNone);

// Reads `expected` bytes, or as many as the device still has (a short count at the end or on an
// error); a read may return fewer bytes than asked even before the end.
qint64 ReadUpTo(QIODevice& in, char* data, qint64 expected);

// The whole content of the file.
CExpected<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes);

// The system's text for an errno value ("No space left on device").
QString SystemErrorText(int error);
