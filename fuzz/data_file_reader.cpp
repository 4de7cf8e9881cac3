// Drives the data-file reader with arbitrary bytes, then the text and CSV writers with whatever it
// read. The reader must never hold more point memory than the input could fill.
#include "core/datafile/csvexport.h"
#include "core/datafile/datafile.h"
#include "core/datafile/textexport.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    const SLoadedDataFile loaded = ReadDataFile(in);

    std::size_t pointBytes = 0;
    for (const CSeriesData& s : loaded.data.series)
        pointBytes += s.xy.capacity() * sizeof(float);
    if (pointBytes > size)
        __builtin_trap();
    if (loaded.end == LoadEnd::Complete && loaded.endSeries != -1)
        __builtin_trap();

    QByteArray text;
    QBuffer out(&text);
    out.open(QIODevice::WriteOnly);
    WriteTextExport(out, QDateTime(), loaded.data);
    out.seek(0);
    WriteCsv(out, loaded.data);
    return 0;
}
