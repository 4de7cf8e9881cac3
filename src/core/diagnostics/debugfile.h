#pragma once

#include "core/diagnostics/debugrecord.h"
#include "core/result.h"

#include <QString>

#include <vector>

class QIODevice;

// debug.dat: SDebugRecord after SDebugRecord, nothing else. It only grows; the program never
// shortens or deletes it.

// A measurement that ends at least this many days (6 hours) after its start leaves its ports'
// statistics in the file.
inline constexpr double kLongRunDays = 0.25;
// |now - start| >= kLongRunDays; both in days since 30 December 1899.
bool IsLongDiagnosticRun(double start, double now);

// A record is left per port only after a run of six hours or more: 64 MiB (about 600,000 records)
// is centuries of runs, and a larger file is refused before anything is read.
inline constexpr qint64 kMaxDebugFileBytes = qint64(64) << 20;

// The file's name in the program's directory.
QString DebugFileName();

// Appends one record to the file, which is created when missing. Fails when the file cannot be
// opened or the whole record could not be written.
CStatus AppendDebugRecord(const QString& path, const SDebugRecord& record);

struct SDebugFileContents {
    std::vector<SDebugRecord> records;
    qint64 trailingBytes = 0; // bytes after the last whole record, ignored
};

// Reads whole records until the end of the device or a failed read; a trailing part shorter than
// a record is ignored. Memory grows only with the bytes the device really delivers.
SDebugFileContents ReadDebugRecords(QIODevice& in);
// The same for a file; an error when it cannot be opened, is no regular file or is larger than
// kMaxDebugFileBytes.
CExpected<SDebugFileContents> ReadDebugFile(const QString& path);
