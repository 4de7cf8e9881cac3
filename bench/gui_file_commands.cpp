// Saving and opening a large experiment through the main window: the whole operation, and the longest
// stretch during it in which the window served no events (the copy of the chart's points before the
// worker starts, and the filling of the chart after it has read the file). Opening is also timed in
// pairs with a fresh read of the same file (into new memory taken as the loader takes it), the
// pair's order swapping every iteration: "ratio" is the opening's time over the read's.
#include "alternately.h"
#include "gui_bench_main.h"
#include "core/uninitialized.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include <sys/mman.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include "gui/chart/chartgraph.h"
#include "gui/main/mainwindow.h"

namespace {

constexpr int kPoints = 1'000'000;

struct CBench {
    QTemporaryDir dir;
    std::unique_ptr<TfrmMain> window;
    QString path;

    CBench() {
        qputenv("MOMENTRIX_HOME", dir.path().toLocal8Bit());
        qputenv("MOMENTRIX_REGISTRY", dir.filePath(QStringLiteral("registry.ini")).toLocal8Bit());
        window = std::make_unique<TfrmMain>();
        path = dir.filePath(QStringLiteral("large.tzu"));
        fill();
    }

    // Thirteen series of a million points, as the data-file benchmark writes them.
    void fill() {
        for (int s = 0; s < TfrmMain::kSeriesCount; ++s) {
            Chart::CSeriesStore points;
            for (int i = 0; i < kPoints; ++i)
                points.append(0.01 * i, 100.0 * s + 0.001 * i);
            window->series(s)->setStore(std::move(points));
        }
    }
};

CBench& TheBench() {
    static CBench bench;
    return bench;
}

// Ticks every millisecond while `operation` runs; returns the longest gap between ticks.
template <typename Operation>
double LongestPauseMs(Operation&& operation) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    ticker.start();
    QApplication::processEvents();
    last = clock.nsecsElapsed();
    operation();
    QApplication::processEvents();
    longest = std::max(longest, clock.nsecsElapsed() - last);
    return static_cast<double>(longest) / 1e6;
}

void BM_WindowSave(benchmark::State& state) {
    CBench& bench = TheBench();
    double pause = 0;
    for (auto _ : state) {
        pause = std::max(pause, LongestPauseMs([&] {
                             if (!bench.window->SaveDataFile(bench.path))
                                 state.SkipWithError("save failed");
                         }));
    }
    state.counters["longest_pause_ms"] = pause;
}

// Huge pages for a buffer, as the loader asks for its series.
void preferHugePages(const char* data, std::size_t size) {
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (start + size) & ~(kHugePage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// The file read into new memory in the loader's 1 MiB reads: one buffer per series, not zeroed
// first, huge pages asked for. `pieces` comes empty and is given back outside the timed part.
void freshRead(const QString& path, std::vector<UninitializedVector<char>>& pieces) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    const std::size_t seriesBytes = std::size_t{kPoints} * 8;
    const auto total = static_cast<std::size_t>(file.size());
    pieces.resize(TfrmMain::kSeriesCount + 1);
    pieces[0].resize(total - TfrmMain::kSeriesCount * seriesBytes); // the headers
    for (int i = 1; i <= TfrmMain::kSeriesCount; ++i) {
        UninitializedVector<char>& piece = pieces[static_cast<std::size_t>(i)];
        piece.reserve(seriesBytes);
        preferHugePages(piece.data(), seriesBytes);
        piece.resize(seriesBytes);
    }
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    for (UninitializedVector<char>& piece : pieces)
        for (std::size_t done = 0; done < piece.size();) {
            const auto n = static_cast<qint64>(std::min(kChunk, piece.size() - done));
            if (file.read(piece.data() + done, n) != n)
                std::abort();
            done += static_cast<std::size_t>(n);
        }
}

double SecondsOf(const auto& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// File > Open as the window does it, until the chart has been drawn, against a fresh read. The
// experiment in the window before is cleared outside the timed part, as the read's memory is given
// back outside it.
void BM_WindowLoad(benchmark::State& state) {
    CBench& bench = TheBench();
    if (!bench.window->SaveDataFile(bench.path)) {
        state.SkipWithError("save failed");
        return;
    }
    std::vector<UninitializedVector<char>> fresh;
    double pause = 0, ours = 0, read = 0;
    bool oursFirst = false;
    for (auto _ : state) {
        for (int s = 0; s < TfrmMain::kSeriesCount; ++s)
            bench.window->series(s)->clearPoints();
        const auto [o, b] = alternately(
            oursFirst,
            [&] {
                double seconds = 0;
                pause = std::max(pause, LongestPauseMs([&] {
                                     seconds = SecondsOf([&] {
                                         if (!bench.window->LoadDataFile(bench.path))
                                             state.SkipWithError("load failed");
                                     });
                                 }));
                return seconds;
            },
            [&] {
                const double seconds = SecondsOf([&] {
                    freshRead(bench.path, fresh);
                    benchmark::DoNotOptimize(fresh.back().data());
                });
                fresh.clear();
                return seconds;
            });
        state.SetIterationTime(o);
        ours += o;
        read += b;
    }
    state.counters["longest_pause_ms"] = pause;
    state.counters["read_ms"] = benchmark::Counter(1000 * read / static_cast<double>(state.iterations()));
    state.counters["ratio"] = ours / read;
    bench.fill();
}

BENCHMARK(BM_WindowSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_WindowLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    return RunGuiBenchmarks(argc, argv, [] { TheBench().window.reset(); });
}
