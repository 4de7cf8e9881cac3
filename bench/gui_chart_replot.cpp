// The main chart with long experiments, each figure side by side with a baseline: a plain QCustomPlot
// holding the same three series in QCPGraphs with the same two-pixel pens, plotting hints, axis
// ranges and size, drawing the same series. Both are timed in every iteration, one after the other,
// the order swapping every iteration, so they see the same machine load and neither always draws
// second into the other's warm caches; the benchmark's own time is Momentrix's, `baseline_ms` the
// plain chart's.
#include "alternately.h"
#include "gui_bench_main.h"
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>

#include <QApplication>

#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include "core/chart/chartseries.h"
#include "gui/chart/chartgraph.h"
#include "gui/chart/chartsetup.h"
#include "gui/chart/controlchart.h"

namespace {

constexpr double kReadingStep = 0.01; // seconds between readings of a fast averaging period

enum class Signal {
    // A slow swing with sensor noise on top.
    Noisy,
    // A load that swings fully every six seconds: seen whole, every pixel column of the chart spans
    // the full height, the hardest case for drawing the line.
    Oscillating,
};

struct SReplotReading {
    double time, torque, power, speed;
};

class CReplotReadings {
public:
    explicit CReplotReadings(Signal signal) : m_signal(signal) {}
    SReplotReading at(std::int64_t i) {
        const double t = static_cast<double>(i) * kReadingStep;
        const double torque =
            m_signal == Signal::Noisy ? 2000 * std::sin(t / 50) + 200 * noise() : 2000 * std::sin(t);
        const double speed = 1000 + 100 * std::sin(t / 20) + 50 * noise();
        return {t, torque, torque * speed / 1000, speed};
    }

private:
    double noise() {
        m_seed = m_seed * 1664525u + 1013904223u;
        return static_cast<double>(m_seed >> 8) / static_cast<double>(1u << 24) - 0.5;
    }
    Signal m_signal;
    std::uint32_t m_seed = 12345;
};

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

template <typename F>
double TimeMs(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return Ms(std::chrono::steady_clock::now() - start);
}

struct CBench {
    std::unique_ptr<QCustomPlot> plot;
    std::unique_ptr<CControlChart> control;
    std::unique_ptr<QCustomPlot> base;
    std::int64_t count = 0;
    CReplotReadings readings;

    CBench(std::int64_t points, Signal signal) : readings(signal) {
        plot = std::make_unique<QCustomPlot>();
        plot->resize(1200, 600);
        SetupChartSeries(plot.get());
        control = std::make_unique<CControlChart>(plot.get());
        control->Reset();

        base = std::make_unique<QCustomPlot>();
        base->resize(1200, 600);
        base->setPlottingHint(QCP::phFastPolylines, true);
        base->setNoAntialiasingOnDrag(true);
        for (const QColor& colour : {QColor(0, 255, 0), QColor(255, 0, 0), QColor(0, 128, 255)}) {
            QCPGraph* graph = base->addGraph();
            graph->setPen(QPen(colour, 2));
            graph->setAdaptiveSampling(true);
            graph->setVisible(false);
        }
        base->graph(0)->setVisible(true); // the torque view, as the controller's reset shows
        base->xAxis->setLabel(plot->xAxis->label());
        base->yAxis->setLabel(plot->yAxis->label());
        base->yAxis->setRange(plot->yAxis->range());

        std::array<QVector<QCPGraphData>, 3> data;
        for (auto& d : data)
            d.reserve(static_cast<qsizetype>(points));
        for (std::int64_t i = 0; i < points; ++i) {
            const SReplotReading r = readings.at(i);
            AppendReading(plot.get(), 0, r.time, r.torque, r.power, r.speed);
            data[0].append(QCPGraphData(r.time, r.torque));
            data[1].append(QCPGraphData(r.time, r.power));
            data[2].append(QCPGraphData(r.time, r.speed));
        }
        for (int g = 0; g < 3; ++g)
            base->graph(g)->data()->set(data[static_cast<std::size_t>(g)], true);
        count = points;
        plot->show();
        base->show();
        QApplication::processEvents();
    }

    void sameBottom() { base->xAxis->setRange(plot->xAxis->range()); }

    // One more reading into both charts: Momentrix's own path, and the plain chart's appends.
    void appendMomentrix(const SReplotReading& r) {
        AppendReading(plot.get(), 0, r.time, r.torque, r.power, r.speed);
    }
    void appendBase(const SReplotReading& r) {
        base->graph(0)->addData(r.time, r.torque);
        base->graph(1)->addData(r.time, r.power);
        base->graph(2)->addData(r.time, r.speed);
    }
};

// Built once per size and signal and dropped before the application object goes, as widgets must be.
std::map<std::pair<std::int64_t, int>, std::unique_ptr<CBench>> g_benches;

CBench& Loaded(std::int64_t points, Signal signal) {
    auto& bench = g_benches[{points, static_cast<int>(signal)}];
    if (!bench) {
        // One large experiment at a time keeps the memory of a 10M bench to one copy.
        for (auto& [key, other] : g_benches)
            if (other && key.first >= 10'000'000 && points >= 10'000'000)
                other.reset();
        bench = std::make_unique<CBench>(points, signal);
    }
    return *bench;
}

void Report(benchmark::State& state, double baselineTotal, double momentrixTotal, const CBench& bench) {
    const auto n = static_cast<double>(state.iterations());
    state.counters["baseline_ms"] = baselineTotal / n;
    state.counters["ratio"] = baselineTotal > 0 ? momentrixTotal / baselineTotal : 0;
    state.counters["points"] = static_cast<double>(bench.count);
}

// Following the newest reading while measuring: the reading appended to the three series, the follow
// step, and the replot of the 60 s page at the end of the experiment.
void BM_FollowNewest(benchmark::State& state) {
    CBench& bench = Loaded(state.range(0), Signal::Noisy);
    bench.control->ShowTorqueChart();
    bench.control->RestoreInitialScale();
    bench.control->LastPage();
    bench.sameBottom();
    const double window = bench.control->View().window();
    const double lead = bench.control->View().lead();
    double momentrix = 0, baseline = 0;
    bool oursFirst = false;
    for (auto _ : state) {
        const SReplotReading r = bench.readings.at(bench.count++);
        const auto [m, b] = alternately(
            oursFirst,
            [&] {
                return TimeMs([&] {
                    bench.appendMomentrix(r);
                    if (bench.control->IsFollowing())
                        bench.control->FollowIfNeeded();
                    bench.plot->replot(QCustomPlot::rpImmediateRefresh);
                });
            },
            [&] {
                return TimeMs([&] {
                    bench.appendBase(r);
                    if (r.time >= bench.base->xAxis->range().upper)
                        bench.base->xAxis->setRange(r.time - lead, r.time - lead + window);
                    bench.base->replot(QCustomPlot::rpImmediateRefresh);
                });
            });
        state.SetIterationTime(m / 1000);
        momentrix += m;
        baseline += b;
    }
    Report(state, baseline, momentrix, bench);
}

// "График целиком на странице": the whole experiment on one page.
void BM_WholeView(benchmark::State& state) {
    CBench& bench = Loaded(state.range(0), static_cast<Signal>(state.range(1)));
    bench.control->ShowTorqueChart();
    bench.control->FitAll();
    bench.sameBottom();
    double momentrix = 0, baseline = 0;
    bool oursFirst = false;
    for (auto _ : state) {
        const auto [m, b] = alternately(
            oursFirst, [&] { return TimeMs([&] { bench.plot->replot(QCustomPlot::rpImmediateRefresh); }); },
            [&] { return TimeMs([&] { bench.base->replot(QCustomPlot::rpImmediateRefresh); }); });
        state.SetIterationTime(m / 1000);
        momentrix += m;
        baseline += b;
    }
    Report(state, baseline, momentrix, bench);
}

// A save (or export) while measuring, as the user-interface thread sees it: the copy of the chart's
// series the worker will write from, then the next reading. Momentrix copies its thirteen series;
// the plain chart copies its three containers, which share their arrays until the next append
// detaches them. The figure is the longest of these pauses (`longest_ms`; the baseline's in
// `baseline_longest_ms`).
void BM_SaveWhileMeasuring(benchmark::State& state) {
    CBench& bench = Loaded(state.range(0), Signal::Noisy);
    bench.control->ShowTorqueChart();
    bench.control->LastPage();
    bench.sameBottom();
    double momentrix = 0, baseline = 0, longest = 0, baseLongest = 0;
    for (auto _ : state) {
        const SReplotReading r = bench.readings.at(bench.count++);
        std::array<Chart::CChunkedPoints, Chart::kSeriesCount> copies;
        const double m = TimeMs([&] {
            for (int i = 0; i < Chart::kSeriesCount; ++i)
                copies[static_cast<std::size_t>(i)] = ChartPoints(bench.plot.get(), i);
            bench.appendMomentrix(r);
        });
        std::array<QCPGraphDataContainer, 3> baseCopies;
        const double b = TimeMs([&] {
            for (int g = 0; g < 3; ++g)
                baseCopies[static_cast<std::size_t>(g)] = *bench.base->graph(g)->data();
            bench.appendBase(r);
        });
        state.SetIterationTime(m / 1000);
        momentrix += m;
        baseline += b;
        longest = std::max(longest, m);
        baseLongest = std::max(baseLongest, b);
        benchmark::DoNotOptimize(copies);
        benchmark::DoNotOptimize(baseCopies);
    }
    Report(state, baseline, momentrix, bench);
    state.counters["longest_ms"] = longest;
    state.counters["baseline_longest_ms"] = baseLongest;
}

// The measurement thread's hand-over after each pass: the follow decision looks at every series.
void BM_FollowStep(benchmark::State& state) {
    CBench& bench = Loaded(1'000'000, Signal::Noisy);
    bench.control->ShowTorqueChart();
    bench.control->LastPage();
    for (auto _ : state) {
        if (bench.control->IsFollowing())
            bench.control->FollowIfNeeded();
        benchmark::DoNotOptimize(bench.control->View().pageStart());
    }
}

void Paired(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_FollowNewest)->Arg(1'000'000)->Arg(10'000'000)->Apply(Paired)->Iterations(200);
BENCHMARK(BM_WholeView)
    ->Args({1'000'000, static_cast<int>(Signal::Noisy)})
    ->Args({1'000'000, static_cast<int>(Signal::Oscillating)})
    ->Args({10'000'000, static_cast<int>(Signal::Oscillating)})
    ->Apply(Paired)
    ->Iterations(10);
BENCHMARK(BM_SaveWhileMeasuring)->Arg(1'000'000)->Arg(10'000'000)->Apply(Paired)->Iterations(5);
BENCHMARK(BM_FollowStep)->Unit(benchmark::kNanosecond);

} // namespace

int main(int argc, char** argv) {
    return RunGuiBenchmarks(argc, argv, [] { g_benches.clear(); });
}
