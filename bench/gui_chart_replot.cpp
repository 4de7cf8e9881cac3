// Replot and append costs of the main chart with long experiments: a million points in each of the
// torque, power and speed series of slot 1, a chart of realistic size on the offscreen platform.
#include "gui_bench_main.h"
#include <cmath>
#include <cstdint>
#include <memory>

#include <QApplication>

#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include "gui/main/chartsetup.h"
#include "gui/main/controlchart.h"

namespace {

constexpr int kPoints = 1'000'000;
constexpr double kReadingStep = 0.01; // seconds between readings of a fast averaging period

enum class Signal {
    // A slow swing with sensor noise on top.
    Noisy,
    // A load that swings fully every six seconds: seen whole, every pixel column of the chart spans
    // the full height, the hardest case for drawing the sampled line.
    Oscillating,
};

struct Bench {
    std::unique_ptr<QCustomPlot> plot;
    std::unique_ptr<CControlChart> control;

    Bench(int points, Signal signal) {
        plot = std::make_unique<QCustomPlot>();
        plot->resize(1200, 600);
        SetupChartSeries(plot.get());
        control = std::make_unique<CControlChart>(plot.get());
        control->Reset();
        std::uint32_t seed = 12345;
        auto noise = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24) - 0.5;
        };
        for (int i = 0; i < points; ++i) {
            const double t = i * kReadingStep;
            const double torque =
                signal == Signal::Noisy ? 2000 * std::sin(t / 50) + 200 * noise() : 2000 * std::sin(t);
            const double speed = 1000 + 100 * std::sin(t / 20) + 50 * noise();
            AppendReading(plot.get(), 0, t, torque, torque * speed / 1000, speed);
        }
        plot->show();
        QApplication::processEvents();
    }
};

// Built once and dropped before the application object goes, as widgets must be.
std::unique_ptr<Bench> g_noisy;
std::unique_ptr<Bench> g_oscillating;

Bench& Loaded(Signal signal) {
    std::unique_ptr<Bench>& bench = signal == Signal::Noisy ? g_noisy : g_oscillating;
    if (!bench)
        bench = std::make_unique<Bench>(kPoints, signal);
    return *bench;
}

enum class View { LastPage, Whole };

void Replot(benchmark::State& state, void (CControlChart::*show)(), View view, Signal signal) {
    Bench& bench = Loaded(signal);
    (bench.control.get()->*show)();
    bench.control->RestoreInitialScale();
    if (view == View::Whole)
        bench.control->FitAll();
    else
        bench.control->LastPage();
    for (auto _ : state)
        bench.plot->replot(QCustomPlot::rpImmediateRefresh);
    state.counters["points"] = static_cast<double>(bench.plot->graph(0)->dataCount());
}

// The page the follow step shows while measuring: a 60 s window at the end of the experiment.
void BM_ReplotLastPageTorque(benchmark::State& s) {
    Replot(s, &CControlChart::ShowTorqueChart, View::LastPage, Signal::Noisy);
}
void BM_ReplotLastPageSpeed(benchmark::State& s) {
    Replot(s, &CControlChart::ShowSpeedChart, View::LastPage, Signal::Noisy);
}
void BM_ReplotLastPagePower(benchmark::State& s) {
    Replot(s, &CControlChart::ShowPowerChart, View::LastPage, Signal::Noisy);
}
void BM_ReplotLastPageOscillating(benchmark::State& s) {
    Replot(s, &CControlChart::ShowTorqueChart, View::LastPage, Signal::Oscillating);
}
// "График целиком на странице": every point of the series in view.
void BM_ReplotWholeNoisy(benchmark::State& s) {
    Replot(s, &CControlChart::ShowTorqueChart, View::Whole, Signal::Noisy);
}
void BM_ReplotWholeOscillating(benchmark::State& s) {
    Replot(s, &CControlChart::ShowTorqueChart, View::Whole, Signal::Oscillating);
}

// One reading appended to series that already hold range(0) points each.
void BM_AppendReading(benchmark::State& state) {
    Bench bench(static_cast<int>(state.range(0)), Signal::Noisy);
    double t = static_cast<double>(state.range(0)) * kReadingStep;
    for (auto _ : state) {
        AppendReading(bench.plot.get(), 0, t, 1, 2, 3);
        t += kReadingStep;
    }
    state.counters["points"] = static_cast<double>(state.range(0));
}

// The measurement thread's hand-over after each pass: the follow decision looks at every series.
void BM_FollowStep(benchmark::State& state) {
    Bench& bench = Loaded(Signal::Noisy);
    bench.control->ShowTorqueChart();
    bench.control->LastPage();
    for (auto _ : state) {
        if (bench.control->IsFollowing())
            bench.control->FollowIfNeeded();
        benchmark::DoNotOptimize(bench.control->View().pageStart());
    }
}

void Replots(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_ReplotLastPageTorque)->Apply(Replots);
BENCHMARK(BM_ReplotLastPageSpeed)->Apply(Replots);
BENCHMARK(BM_ReplotLastPagePower)->Apply(Replots);
BENCHMARK(BM_ReplotLastPageOscillating)->Apply(Replots);
BENCHMARK(BM_ReplotWholeNoisy)->Apply(Replots);
BENCHMARK(BM_ReplotWholeOscillating)->Apply(Replots);
BENCHMARK(BM_AppendReading)->Arg(1'000)->Arg(100'000)->Arg(kPoints)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_FollowStep)->Unit(benchmark::kNanosecond);

} // namespace

int main(int argc, char** argv) {
    return RunGuiBenchmarks(argc, argv, [] {
        g_noisy.reset();
        g_oscillating.reset();
    });
}
