// Drives the raw sample file reader with arbitrary bytes, then the recorded-data calculation and its
// writers with whatever it read. The reader must never hold more samples than the input could fill,
// and a recording the check for calculation takes must give finite times and values throughout.
#include "core/recording/accountsimple.h"
#include "core/recording/rawcheck.h"
#include "core/recording/rawsamplefile.h"

#include <QBuffer>
#include <QByteArray>

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    const CExpected<SRawSampleFile> file = ReadRawSampleFile(in);
    if (!file)
        return 0;
    if (file->samples.capacity() * kRawSampleFileSampleSize > size)
        __builtin_trap();

    CAccountSimple account(file->samples, file->dTime);
    SSensorInfo record;
    record.Coefficient = 0.5f;
    record.ToothCount = static_cast<std::int32_t>(size % 3); // 0 teeth included
    account.Convert(record, size % 2 == 0);
    if (CheckRawRecording(file->samples, file->dTime))
        for (const SAccountSample& sample : account.samples())
            if (!std::isfinite(sample.time) || !std::isfinite(sample.torque) ||
                !std::isfinite(sample.temperaturePower) || !std::isfinite(sample.periodSpeed))
                __builtin_trap();

    QByteArray out;
    QBuffer sink(&out);
    sink.open(QIODevice::WriteOnly);
    account.WriteSampleTable(sink);
    account.WriteTorqueBlock(sink);
    account.WriteSpeedBlock(sink);
    account.WritePowerBlock(sink);
    return 0;
}
