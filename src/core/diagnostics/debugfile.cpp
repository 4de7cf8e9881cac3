#include "core/diagnostics/debugfile.h"

#include "core/platform/readfile.h"
#include "core/platform/savefile.h"

#include <QFile>

#include <cmath>

namespace {

constexpr qint64 kRecordsPerRead = 4096;

} // namespace

bool IsLongDiagnosticRun(double start, double now) {
    return std::fabs(now - start) >= kLongRunDays;
}

QString DebugFileName() {
    return QStringLiteral("debug.dat");
}

CStatus AppendDebugRecord(const QString& path, const SDebugRecord& record) {
    // Through the shared helper: a FIFO planted as the file must not hang the end of a long run,
    // nor a link someone else planted steer the record into another file.
    CExpected<std::unique_ptr<QFile>> opened = OpenForAppend(path);
    if (!opened)
        return SError{opened.error()};
    QFile& file = **opened;
    const QByteArray bytes = record.encode();
    if (file.write(bytes) != bytes.size() || !file.flush())
        return SError{file.errorString()};
    return CStatus::ok();
}

SDebugFileContents ReadDebugRecords(QIODevice& in) {
    SDebugFileContents contents;
    QByteArray pending;
    for (;;) {
        const QByteArray chunk = in.read(kRecordsPerRead * SDebugRecord::kSize);
        if (chunk.isEmpty()) // the end, or a read error: either way nothing more comes
            break;
        pending += chunk;
        const qsizetype whole = pending.size() / SDebugRecord::kSize;
        // The vector grows by its own rule: an exact reserve per chunk would copy every record so
        // far each time, quadratic in the file's size.
        for (qsizetype i = 0; i < whole; ++i) {
            const std::span<const char, SDebugRecord::kSize> bytes(
                pending.constData() + i * SDebugRecord::kSize, SDebugRecord::kSize);
            contents.records.push_back(SDebugRecord::decode(bytes));
        }
        pending.remove(0, whole * SDebugRecord::kSize);
    }
    contents.trailingBytes = pending.size();
    return contents;
}

CExpected<SDebugFileContents> ReadDebugFile(const QString& path) {
    const CExpected<std::unique_ptr<QFile>> file = OpenRegularFile(path, kMaxDebugFileBytes);
    if (!file)
        return SError{file.error()};
    return ReadDebugRecords(**file);
}
