// Saving and loading an experiment of 13 series x 1,000,000 points against a plain write and read of
// the same number of bytes, measured in pairs inside one iteration so both see the same disk and
// cache. The "ratio" counter is the data-file time over the plain time.
#include "core/datafile/datafile.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include <unistd.h>

namespace {

constexpr std::size_t kPoints = 1'000'000;

const ExperimentData& experiment() {
    static const ExperimentData data = [] {
        ExperimentData d;
        d.header.StartTime = 46374.5;
        d.sensor = SSensorInfo{};
        for (int i = 0; i < ChartSeries::kCount; ++i) {
            d.series[i].title = QStringLiteral("Series %1").arg(i);
            d.series[i].reserve(kPoints);
            for (std::size_t j = 0; j < kPoints; ++j)
                d.series[i].append(0.001 * static_cast<double>(j),
                                   static_cast<double>((j * 7919 + i) % 10007) * 0.5);
        }
        return d;
    }();
    return data;
}

qint64 fileBytes() {
    return 16 + 212 + ChartSeries::kCount * (19 + static_cast<qint64>(kPoints) * 8);
}

double secondsOf(const auto& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The same bytes in one buffer, written with one call: the least a writer of this size can cost.
void plainWrite(const QString& path, const std::vector<char>& bytes, bool sync) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
        std::abort();
    if (sync && !file.flush())
        std::abort();
    if (sync)
        ::fdatasync(file.handle());
}

void plainRead(const QString& path, std::vector<char>& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    bytes.resize(static_cast<std::size_t>(file.size()));
    if (file.read(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
        std::abort();
}

// Saving syncs the temporary file before it replaces the target (so a power cut cannot leave a
// half-written file under the old name); the durable plain write is the like-for-like baseline,
// the cached one the lower bound.
void BM_SaveDataFile(benchmark::State& state) {
    const bool syncedBaseline = state.range(0) != 0;
    const ExperimentData& data = experiment();
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("bench.tzu"));
    const QString plain = dir.filePath(QStringLiteral("plain.bin"));
    const std::vector<char> bytes(static_cast<std::size_t>(fileBytes()), 'x');
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        const double b = secondsOf([&] { plainWrite(plain, bytes, syncedBaseline); });
        const double o = secondsOf([&] {
            if (!SaveDataFile(target, data, SSensorInfo{}))
                std::abort();
        });
        state.SetIterationTime(o);
        ours += o;
        baseline += b;
    }
    state.counters["plain_ms"] = benchmark::Counter(1000 * baseline / state.iterations());
    state.counters["ratio"] = ours / baseline;
    state.SetBytesProcessed(state.iterations() * fileBytes());
}
BENCHMARK(BM_SaveDataFile)
    ->ArgName("synced_baseline")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_LoadDataFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("bench.tzu"));
    if (!SaveDataFile(target, experiment(), SSensorInfo{}))
        std::abort();
    std::vector<char> bytes;
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        const double b = secondsOf([&] {
            std::vector<char>().swap(bytes); // a fresh buffer each time, as the loader needs
            plainRead(target, bytes);
            benchmark::DoNotOptimize(bytes.data());
        });
        const double o = secondsOf([&] {
            auto loaded = LoadDataFile(target);
            if (!loaded || loaded->end != LoadEnd::Complete)
                std::abort();
            benchmark::DoNotOptimize(loaded->data.series[12].xy.data());
        });
        state.SetIterationTime(o);
        ours += o;
        baseline += b;
    }
    state.counters["plain_ms"] = benchmark::Counter(1000 * baseline / state.iterations());
    state.counters["ratio"] = ours / baseline;
    state.SetBytesProcessed(state.iterations() * fileBytes());
}
BENCHMARK(BM_LoadDataFile)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
