// Saving and opening a large experiment through the main window: the whole operation, and the longest
// stretch during it in which the window served no events (the copy of the chart's points before the
// worker starts, and the filling of the chart after it has read the file).
#include "gui_bench_main.h"
#include <algorithm>
#include <memory>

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

void BM_WindowLoad(benchmark::State& state) {
    CBench& bench = TheBench();
    if (!bench.window->SaveDataFile(bench.path)) {
        state.SkipWithError("save failed");
        return;
    }
    double pause = 0;
    for (auto _ : state) {
        pause = std::max(pause, LongestPauseMs([&] {
                             if (!bench.window->LoadDataFile(bench.path))
                                 state.SkipWithError("load failed");
                         }));
    }
    state.counters["longest_pause_ms"] = pause;
    bench.fill();
}

BENCHMARK(BM_WindowSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_WindowLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return RunGuiBenchmarks(argc, argv, [] { TheBench().window.reset(); });
}
