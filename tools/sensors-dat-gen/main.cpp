// sensors-dat-gen SOURCE.txt OUTPUT.dat: writes the records of the readable source as a table of
// 212-byte records, in source order.
#include "core/platform/filename.h"
#include "core/platform/readfile.h"
#include "core/platform/savefile.h"
#include "core/sensors/sensorparams.h"
#include "core/sensors/sensortext.h"

#include <QString>

#include <cstdio>

// Returns 2 for a wrong call, 1 for any failure and 0 on success. The output is written as the
// last step, so a source that cannot be read, parsed or fitted leaves an existing output file as
// it was.
int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sensors-dat-gen SOURCE.txt OUTPUT.dat\n");
        return 2;
    }
    const CExpected<QByteArray> text = ReadRegularFile(FileNameFromNative(argv[1]), FileLimit::kTextFile);
    if (!text) {
        std::fprintf(stderr, "sensors-dat-gen: cannot read %s: %s\n", argv[1], qUtf8Printable(text.error()));
        return 1;
    }
    const CExpected<QList<SSensorInfo>> records = ParseSensorTable(QString::fromUtf8(*text));
    if (!records) {
        std::fprintf(stderr, "%s: %s\n", argv[1], records.error().toLocal8Bit().constData());
        return 1;
    }
    // Checked before encoding, so an oversized source is refused whole and not cut to the table's
    // size.
    if (records->size() > CSensorParams::kTableSlots) {
        std::fprintf(stderr, "%s: %lld records, the table holds %d\n", argv[1],
                     static_cast<long long>(records->size()), CSensorParams::kTableSlots);
        return 1;
    }
    QByteArray table;
    for (const SSensorInfo& r : *records) {
        const auto bytes = r.encode();
        table.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    // 4664 bytes and its multiples would be read back as 88-byte records.
    if (table.size() % static_cast<qsizetype>(SSensorInfo::kSize88) == 0 && !table.isEmpty()) {
        // 22 records make 22 x 212 = 4664 bytes, which is also 53 x 88. So 22, 44 and further
        // multiples of 22 are refused, while 21 or 23 pass; adding or removing one record in the
        // source gets past this.
        std::fprintf(stderr, "%s: %lld records make a length the reader takes for 88-byte records\n", argv[1],
                     static_cast<long long>(records->size()));
        return 1;
    }
    const CStatus saved = SaveBytesAtomically(FileNameFromNative(argv[2]), table);
    if (!saved) {
        std::fprintf(stderr, "sensors-dat-gen: cannot write %s: %s\n", argv[2],
                     saved.error().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
