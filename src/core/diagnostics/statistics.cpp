/*
 * Turns diagnostic records into text for single cells, whole rows and a CSV export. RecordCell
 * alone maps a column number to a field; RecordCells calls it across a row, and WriteCsv calls
 * that for each record. Headers lists its titles separately, so a change to the column order has
 * to be made in both places.
 */
#include "core/diagnostics/statistics.h"

#include "core/datafile/csvexport.h"
#include "core/platform/applocale.h"
#include "core/platform/oledate.h"

#include <QIODevice>
#include <QTime>

#include <cmath>

namespace ErrorStatistics {

namespace {

constexpr std::size_t kFlushBytes = 1u << 20;
constexpr double kMsPerDay = 86400000.0;

QString dateText(double date, const QString& invalidText) {
    const QDateTime dateTime = FromOleDate(date);
    if (!dateTime.isValid())
        return invalidText;
    return AppLocale::current().toString(dateTime.date(), AppLocale::shortDateFormat());
}

QString timeText(double time, const QString& invalidText) {
    // NaN and infinity must be stopped here, because llround has no defined result for them.
    if (!std::isfinite(time) || time < 0 || time >= 1)
        return invalidText;
    // Rounding can reach the next midnight: 0.999999999 of a day is 86399999.91 ms and rounds to
    // 86400000, which is no valid QTime. The cap keeps it at 86399999, the last millisecond of the
    // day.
    const qint64 ms = std::min<qint64>(std::llround(time * kMsPerDay), static_cast<qint64>(kMsPerDay) - 1);
    return AppLocale::current().toString(QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)),
                                         AppLocale::longTimeFormat());
}

} // namespace

const QStringList& Headers() {
    static const QStringList headers = [] {
        QStringList h{QString(),
                      QStringLiteral("Date"),
                      QStringLiteral("Time"),
                      QStringLiteral("ID"),
                      QStringLiteral("1. BREAK"),
                      QStringLiteral("2. DNS"),
                      QStringLiteral("3. FRAME"),
                      QStringLiteral("4. IOE"),
                      QStringLiteral("5. MODE"),
                      QStringLiteral("6. OOP"),
                      QStringLiteral("7. OVERRUN"),
                      QStringLiteral("8. PTO"),
                      QStringLiteral("9. RXOVER"),
                      QStringLiteral("10.RXPARITY"),
                      QStringLiteral("11.TXFULL"),
                      QStringLiteral("12.TIMEOUT"),
                      QStringLiteral("1. KadrErr"),
                      QStringLiteral("2. NComPortErrors"),
                      QStringLiteral("3. ComErrors"),
                      QStringLiteral("4. Restart"),
                      QStringLiteral("5. NOverflowBuffPort"),
                      QStringLiteral("6. NOverflowBuff"),
                      QStringLiteral("7. NKadrInBuff"),
                      QStringLiteral("8. NErrorsClearDTR"),
                      QStringLiteral("10.NumFrames"),
                      QStringLiteral("11.WasPreparedValues")};
        // The list above fills columns 0 to 25; padding to the full width lets callers index any
        // table column.
        while (h.size() < kColumnCount)
            h << QString();
        return h;
    }();
    return headers;
}

QString RecordCell(const SDebugRecord& record, int column, const SInvalidTexts& invalidText) {
    if (column == 1)
        return dateText(record.Date, invalidText.date);
    if (column == 2)
        return timeText(record.Time, invalidText.time);
    if (column == 3)
        return QString::number(record.SensorID);
    if (column >= 4 && column < 4 + SPortErrorCounters::kCount)
        return QString::number(record.PortErrors.values[column - 4]);
    // Column 16 gives 0, the first diagnostic counter, and column 25 gives 9, the last. Column 0
    // gives -16 and column 26 gives 10, so both fall through to the empty text.
    const int diagn = column - 4 - SPortErrorCounters::kCount;
    if (diagn >= 0 && diagn < SDiagnInfo::kCount)
        return QString::number(record.DiagnInfo.values()[diagn]);
    return {};
}

QStringList RecordCells(const SDebugRecord& record, const SInvalidTexts& invalidText) {
    QStringList cells;
    cells.reserve(kRecordColumns);
    // Starting at 1 leaves out the row number, so the result is shifted against Headers():
    // cells[0] belongs to headers[1].
    for (int column = 1; column <= kRecordColumns; ++column)
        cells << RecordCell(record, column, invalidText);
    return cells;
}

bool WriteCsv(QIODevice& out, std::span<const SDebugRecord> records, const SInvalidTexts& invalidText) {
    QByteArray text;
    const QStringList& headers = Headers();
    // Column 0 has an empty title in Headers(), so the export supplies its own.
    text += CsvField(QStringLiteral("N"));
    for (int column = 1; column <= kRecordColumns; ++column)
        text += ',' + CsvField(headers[column]);
    text += "\r\n";
    for (std::size_t row = 0; row < records.size(); ++row) {
        text += QByteArray::number(static_cast<qulonglong>(row + 1));
        for (const QString& cell : RecordCells(records[row], invalidText))
            text += ',' + CsvField(cell);
        text += "\r\n";
        // Writing in pieces of about 1 MiB keeps the buffer small however many records there are.
        // The check comes after a complete row, so a piece may exceed the limit by part of a row.
        if (static_cast<std::size_t>(text.size()) >= kFlushBytes) {
            if (out.write(text) != text.size())
                return false;
            text.clear();
        }
    }
    // Sends what is left since the last full piece; without records that is the header row alone.
    return out.write(text) == text.size();
}

} // namespace ErrorStatistics
