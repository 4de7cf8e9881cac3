// Reading debug.dat for the error statistics window and `debug-dat`: a file at the size limit
// (64 MiB, about 600,000 records). The read is linear in the record count.
#include "core/diagnostics/debugfile.h"

#include <QBuffer>

#include <benchmark/benchmark.h>

namespace {

void BM_ReadDebugRecords(benchmark::State& state) {
    const QByteArray record = SDebugRecord{}.encode();
    const auto count = static_cast<int>(state.range(0));
    QByteArray bytes;
    bytes.reserve(qsizetype{count} * record.size());
    for (int i = 0; i < count; ++i)
        bytes += record;
    for (auto _ : state) {
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        SDebugFileContents contents = ReadDebugRecords(in);
        benchmark::DoNotOptimize(contents);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes.size());
}
BENCHMARK(BM_ReadDebugRecords)
    ->Arg(static_cast<int>(kMaxDebugFileBytes / SDebugRecord::kSize))
    ->Unit(benchmark::kMillisecond);

} // namespace
