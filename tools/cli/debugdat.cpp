/*
 * Prints the records of a diagnostic log as a table, CSV or JSON. The whole file is read before
 * anything is printed, so an unreadable one leaves standard output empty. The table and the CSV
 * take their texts from ErrorStatistics; the JSON is put together here from the raw numbers, with
 * the same date and time texts beside them.
 */
#include "debugdat.h"

#include "core/diagnostics/debugfile.h"
#include "core/diagnostics/statistics.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// The tool speaks English: a date or a time that is none reads like this.
const SInvalidTexts kInvalidText{QStringLiteral("invalid date"), QStringLiteral("invalid time")};

int usage() {
    std::fputs("usage: momentrix-cli debugdat FILE [--json|--csv]\n", stderr);
    return kExitUsage;
}

// Written by length, not as a C string, so a zero byte inside would not cut the output short.
void write(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
}

// Tab-separated, the header row first; each record row starts with its number.
QByteArray tableText(const SDebugFileContents& contents) {
    const QStringList& headers = ErrorStatistics::Headers();
    // "N" takes the place of header 0, which is why the loop starts at 1. The cells of a record
    // must come in the order of headers 1 to kRecordColumns, or they stand under the wrong
    // heading.
    QByteArray text = "N";
    for (int column = 1; column <= ErrorStatistics::kRecordColumns; ++column)
        text += '\t' + headers[column].toUtf8();
    text += '\n';
    for (std::size_t row = 0; row < contents.records.size(); ++row) {
        text += QByteArray::number(static_cast<qulonglong>(row + 1));
        for (const QString& cell : ErrorStatistics::RecordCells(contents.records[row], kInvalidText))
            text += '\t' + cell.toUtf8();
        text += '\n';
    }
    return text;
}

QJsonObject recordJson(const SDebugRecord& r) {
    // Names and values are matched by position only: kPortNames[i] labels PortErrors.values[i],
    // and kDiagnNames works the same way with DiagnInfo.values(). A changed order of the counters
    // needs the same change here. If kCount grows without a new name, the array still compiles and
    // ends in a null pointer.
    static const char* const kPortNames[SPortErrorCounters::kCount] = {
        "BREAK",   "DNS", "FRAME",  "IOE",      "MODE",   "OOP",
        "OVERRUN", "PTO", "RXOVER", "RXPARITY", "TXFULL", "TIMEOUT"};
    static const char* const kDiagnNames[SDiagnInfo::kCount] = {
        "KadrErr",       "NComPortErrors", "ComErrors",       "Restart",   "NOverflowBuffPort",
        "NOverflowBuff", "NKadrInBuff",    "NErrorsClearDTR", "NumFrames", "WasPreparedValues"};
    // QJsonObject keeps its keys sorted, so the order of these assignments does not show in the
    // output.
    QJsonObject object;
    // Non-finite values have no JSON form: null, with the texts beside them saying "invalid".
    object[QStringLiteral("Date")] = std::isfinite(r.Date) ? QJsonValue(r.Date) : QJsonValue();
    object[QStringLiteral("Time")] = std::isfinite(r.Time) ? QJsonValue(r.Time) : QJsonValue();
    // Columns 1 and 2 are the date and the time, counted as in the table, where 0 is the record
    // number.
    object[QStringLiteral("DateText")] = ErrorStatistics::RecordCell(r, 1, kInvalidText);
    object[QStringLiteral("TimeText")] = ErrorStatistics::RecordCell(r, 2, kInvalidText);
    object[QStringLiteral("SensorID")] = r.SensorID;
    QJsonObject port;
    for (int i = 0; i < SPortErrorCounters::kCount; ++i)
        port[QLatin1String(kPortNames[i])] = r.PortErrors.values[i];
    object[QStringLiteral("PortErrors")] = port;
    QJsonObject diagn;
    const auto values = r.DiagnInfo.values();
    for (int i = 0; i < SDiagnInfo::kCount; ++i)
        diagn[QLatin1String(kDiagnNames[i])] = values[i];
    object[QStringLiteral("DiagnInfo")] = diagn;
    return object;
}

} // namespace

int RunDebugDatCommand(const QStringList& args) {
    QString path;
    enum class Format { Table, Json, Csv } format = Format::Table;
    // Options and the file may come in either order, and the last format given wins: "a.dat --json
    // --csv" prints CSV. A second file name or an unknown option is a usage error. A file whose
    // name begins with a dash has to be given as "./-name".
    for (const QString& arg : args) {
        if (arg == QLatin1String("--json"))
            format = Format::Json;
        else if (arg == QLatin1String("--csv"))
            format = Format::Csv;
        else if (arg.startsWith(QLatin1Char('-')) || !path.isEmpty())
            return usage();
        else
            path = arg;
    }
    if (path.isEmpty())
        return usage();

    const auto contents = ReadDebugFile(path);
    if (!contents) {
        std::fprintf(stderr, "momentrix-cli: %s: %s\n", qUtf8Printable(path),
                     qUtf8Printable(contents.error()));
        return kExitFailed;
    }
    // Only a warning: the complete records are still printed and the status stays 0. It goes to
    // standard error to keep piped output parseable; the JSON carries the number as well.
    if (contents->trailingBytes > 0)
        std::fprintf(stderr, "momentrix-cli: %s: %lld trailing bytes ignored\n", qUtf8Printable(path),
                     static_cast<long long>(contents->trailingBytes));

    switch (format) {
    case Format::Table:
        write(tableText(*contents));
        break;
    case Format::Csv: {
        QFile out;
        // WriteCsv needs a QIODevice, so standard output is wrapped in one. Opened this way, QFile
        // does not close stdout when it is destroyed.
        if (!out.open(stdout, QIODevice::WriteOnly) ||
            !ErrorStatistics::WriteCsv(out, contents->records, kInvalidText)) {
            std::fputs("momentrix-cli: cannot write the output\n", stderr);
            return kExitFailed;
        }
        break;
    }
    case Format::Json: {
        QJsonArray records;
        for (const SDebugRecord& record : contents->records)
            records.append(recordJson(record));
        QJsonObject root;
        root[QStringLiteral("records")] = records;
        root[QStringLiteral("trailingBytes")] = contents->trailingBytes;
        write(QJsonDocument(root).toJson(QJsonDocument::Indented));
        break;
    }
    }
    return kExitOk;
}
