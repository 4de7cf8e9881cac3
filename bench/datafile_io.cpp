// Saving and loading an experiment of 13 series x 1,000,000 points against a plain write and read of
// the same number of bytes, measured in pairs inside one iteration so both see the same disk and
// cache. The pair's order swaps every iteration and the disk is synced before each of the two, so
// neither pays for dirty pages the other left. The "ratio" counter is the data-file time over the
// plain time.
#include "alternately.h"
#include "core/datafile/datafile.h"
#include "core/uninitialized.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr std::size_t kPoints = 1'000'000;

const SExperimentData& experiment() {
    static const SExperimentData data = [] {
        SExperimentData d;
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

// Writes back everything dirty, so the next timed operation starts with a clean page cache.
double secondsOf(const auto& work) {
    ::sync();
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

// Fills `data` from the file in reads of the loader's size (1 MiB), so both make the same calls.
void readInChunks(QFile& file, char* data, std::size_t size) {
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    for (std::size_t done = 0; done < size;) {
        const auto n = static_cast<qint64>(std::min(kChunk, size - done));
        if (file.read(data + done, n) != n)
            std::abort();
        done += static_cast<std::size_t>(n);
    }
}

// Huge pages for a buffer, as the loader asks for its series (one page fault per 2 MiB, fewer TLB
// misses while the read fills it).
void preferHugePages(const char* data, std::size_t size) {
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (start + size) & ~(kHugePage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Reads the file into `bytes`, which already has the file's size (and its pages) when it is reused.
void plainRead(const QString& path, std::vector<char>& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    if (bytes.size() != static_cast<std::size_t>(file.size())) {
        // Advised before the first touch: pages already there stay small.
        std::vector<char>().swap(bytes);
        bytes.reserve(static_cast<std::size_t>(file.size()));
        preferHugePages(bytes.data(), bytes.capacity());
        bytes.resize(static_cast<std::size_t>(file.size()));
    }
    readInChunks(file, bytes.data(), bytes.size());
}

// Reads the file into new memory taken as the loader takes its own: one buffer per series of the
// series' size (so the allocator serves both alike), not zeroed before the read fills it, huge pages
// asked for. The two then pay the same for memory; what is left between them is the format's work.
// `pieces` comes empty; its memory is given back outside the timed part, as the load's is.
void freshRead(const QString& path, std::vector<UninitializedVector<char>>& pieces) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    const std::size_t seriesBytes = kPoints * 8;
    const auto total = static_cast<std::size_t>(file.size());
    pieces.resize(ChartSeries::kCount + 1);
    pieces[0].resize(total - ChartSeries::kCount * seriesBytes); // the headers
    for (int i = 1; i <= ChartSeries::kCount; ++i) {
        UninitializedVector<char>& piece = pieces[static_cast<std::size_t>(i)];
        piece.reserve(seriesBytes);
        preferHugePages(piece.data(), seriesBytes);
        piece.resize(seriesBytes);
    }
    for (UninitializedVector<char>& piece : pieces)
        readInChunks(file, piece.data(), piece.size());
}

// Saving syncs the temporary file to disk before it replaces the target (so a power cut cannot leave
// a half-written file under the old name). Arg 0 compares the save with a plain cached write, arg 1
// with a plain write synced the same way (like for like), arg 2 writes the same data-file bytes
// straight to a plain file, which measures the format's own cost against the cached write.
enum SaveMode { kSaveVsCached = 0, kSaveVsSynced = 1, kWriteVsCached = 2 };

void BM_SaveDataFile(benchmark::State& state) {
    const auto mode = static_cast<SaveMode>(state.range(0));
    const SExperimentData& data = experiment();
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("bench.tzu"));
    const QString plain = dir.filePath(QStringLiteral("plain.bin"));
    const std::vector<char> bytes(static_cast<std::size_t>(fileBytes()), 'x');
    const SSensorInfo sensor;
    double ours = 0, baseline = 0;
    bool oursFirst = false;
    for (auto _ : state) {
        const auto plainPass = [&] {
            return secondsOf([&] { plainWrite(plain, bytes, mode == kSaveVsSynced); });
        };
        const auto ourPass = [&] {
            return secondsOf([&] {
                if (mode == kWriteVsCached) {
                    QFile file(target);
                    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                        !WriteDataFile(file, data.header, &sensor, data.series))
                        std::abort();
                } else if (!SaveDataFile(target, data, sensor)) {
                    std::abort();
                }
            });
        };
        const auto [o, b] = alternately(oursFirst, ourPass, plainPass);
        state.SetIterationTime(o);
        ours += o;
        baseline += b;
    }
    state.counters["plain_ms"] = benchmark::Counter(1000 * baseline / state.iterations());
    state.counters["ratio"] = ours / baseline;
    state.SetBytesProcessed(state.iterations() * fileBytes());
}
BENCHMARK(BM_SaveDataFile)
    ->ArgName("mode")
    ->Arg(kSaveVsCached)
    ->Arg(kSaveVsSynced)
    ->Arg(kWriteVsCached)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The load against reading the same bytes into a buffer the process already holds (arg 0: the least
// moving these bytes can cost) and into fresh memory each time, taken as the loader takes its own
// (arg 1: what any loader that keeps the result pays for new memory).
enum LoadBaseline { kReusedBuffer = 0, kFreshBuffer = 1 };

void BM_LoadDataFile(benchmark::State& state) {
    const auto against = static_cast<LoadBaseline>(state.range(0));
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("bench.tzu"));
    if (!SaveDataFile(target, experiment(), SSensorInfo{}))
        std::abort();
    std::vector<char> bytes;
    plainRead(target, bytes); // the reused buffer has its size and its pages from here on
    std::vector<UninitializedVector<char>> fresh;
    double ours = 0, baseline = 0;
    bool oursFirst = false;
    for (auto _ : state) {
        const auto plainPass = [&] {
            const double seconds = secondsOf([&] {
                if (against == kFreshBuffer) {
                    freshRead(target, fresh);
                    benchmark::DoNotOptimize(fresh.back().data());
                } else {
                    plainRead(target, bytes);
                    benchmark::DoNotOptimize(bytes.data());
                }
            });
            fresh.clear(); // given back outside the timed part, as the load's memory is
            return seconds;
        };
        const auto ourPass = [&] {
            std::unique_ptr<CExpected<SLoadedDataFile>> loaded;
            const double seconds = secondsOf([&] {
                loaded = std::make_unique<CExpected<SLoadedDataFile>>(LoadDataFile(target));
                if (!*loaded || (*loaded)->end != LoadEnd::Complete)
                    std::abort();
                benchmark::DoNotOptimize((*loaded)->data.series[12].xy.data());
            });
            loaded.reset(); // a load keeps what it read: giving the memory back is not part of it
            return seconds;
        };
        const auto [o, b] = alternately(oursFirst, ourPass, plainPass);
        state.SetIterationTime(o);
        ours += o;
        baseline += b;
    }
    state.counters["plain_ms"] = benchmark::Counter(1000 * baseline / state.iterations());
    state.counters["ratio"] = ours / baseline;
    state.SetBytesProcessed(state.iterations() * fileBytes());
}
BENCHMARK(BM_LoadDataFile)
    ->ArgName("against")
    ->Arg(kReusedBuffer)
    ->Arg(kFreshBuffer)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
