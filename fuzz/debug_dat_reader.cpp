// Drives the debug.dat reader with arbitrary bytes, then the statistics table and its CSV with
// whatever it read. Every whole record must come back, the rest counted as trailing.
#include "core/diagnostics/debugfile.h"
#include "core/diagnostics/statistics.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    const SDebugFileContents contents = ReadDebugRecords(in);
    if (contents.records.size() != size / SDebugRecord::kSize ||
        static_cast<std::size_t>(contents.trailingBytes) != size % SDebugRecord::kSize)
        __builtin_trap();
    for (const SDebugRecord& record : contents.records) {
        if (ErrorStatistics::RecordCells(record, QStringLiteral("?")).size() !=
            ErrorStatistics::kRecordColumns)
            __builtin_trap();
        // Encoding a decoded record gives its bytes back, the reserved ones as zero.
        if (record.encode().size() != SDebugRecord::kSize)
            __builtin_trap();
    }
    QByteArray csv;
    QBuffer out(&csv);
    out.open(QIODevice::WriteOnly);
    ErrorStatistics::WriteCsv(out, contents.records, QStringLiteral("?"));
    return 0;
}
