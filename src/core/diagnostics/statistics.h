#pragma once

#include "core/diagnostics/debugrecord.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <span>
#include <utility>

class QIODevice;

// What a cell shows for a date or a time that is none. One text serves both where the reader does
// not tell them apart.
struct SInvalidTexts {
    SInvalidTexts(const QString& both) : date(both), time(both) {} // NOLINT: implicit on purpose
    SInvalidTexts(QString dateText, QString timeText)
        : date(std::move(dateText)), time(std::move(timeText)) {}
    QString date;
    QString time;
};

// The error statistics table: one row per debug.dat record, 30 columns. Column 0 is the row
// number, 1 to 25 the record, 26 to 29 stay empty.
namespace ErrorStatistics {

constexpr int kColumnCount = 30;
constexpr int kRecordColumns = 25; // columns 1..25

// The headers of row 0, column 0 to 29 (0 and 26..29 empty). The diagnostic headers skip the
// number 9, as the program has always written them.
const QStringList& Headers();

// Columns 1 to 25 of a record: date in the locale's short date format, time in its long time
// format, then the sensor ID and the 22 counters in decimal. A date or time that is not a finite
// value within the calendar shows its invalid text instead, so one bad record never stops a load.
QStringList RecordCells(const SDebugRecord& record, const SInvalidTexts& invalidText);
// One cell of columns 1 to 25 (column is 1-based as in the table).
QString RecordCell(const SDebugRecord& record, int column, const SInvalidTexts& invalidText);

// The table as CSV (the header row, then one line per record with its number), RFC 4180, UTF-8.
bool WriteCsv(QIODevice& out, std::span<const SDebugRecord> records, const SInvalidTexts& invalidText);

} // namespace ErrorStatistics
