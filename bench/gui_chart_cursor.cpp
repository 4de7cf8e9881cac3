// The chart cursor on a chart of a million readings per series: the statistics of a range read
// from the chart's own point storage, the nearest-reading lookup behind the cursor readout, and
// what one cursor frame draws (its own layer) against a full replot of the chart.
#include "gui_bench_main.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include <QApplication>
#include <QMouseEvent>

#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include "core/chart/chartseries.h"
#include "core/chart/timeseries.h"
#include "gui/chart/chartcursor.h"
#include "gui/chart/chartgraph.h"
#include "gui/chart/chartpoints.h"
#include "gui/chart/chartsetup.h"
#include "gui/chart/controlchart.h"

namespace {

constexpr int kPoints = 1'000'000;
constexpr double kReadingStep = 0.01;

struct CBench {
    std::unique_ptr<QCustomPlot> plot;
    std::unique_ptr<CControlChart> control;
    std::unique_ptr<CChartCursor> cursor;

    explicit CBench(int points) {
        plot = std::make_unique<QCustomPlot>();
        plot->resize(1200, 600);
        SetupChartSeries(plot.get());
        control = std::make_unique<CControlChart>(plot.get());
        control->Reset();
        cursor = std::make_unique<CChartCursor>(plot.get(), CChartCursor::Titles{}, CChartCursor::Commands{});
        for (int i = 0; i < points; ++i) {
            const double t = i * kReadingStep;
            const double torque = 2000 * std::sin(t / 50) + 100 * std::sin(t * 7);
            const double speed = 1000 + 100 * std::sin(t / 20);
            AppendReading(plot.get(), 0, t, torque, torque * speed / 1000, speed);
        }
        control->LastPage();
        plot->show();
        plot->replot(QCustomPlot::rpImmediateRefresh);
        QApplication::processEvents();
    }

    void hover(double time) {
        const QRect area = plot->axisRect()->rect();
        const QPointF pos(plot->xAxis->coordToPixel(time), area.center().y());
        QMouseEvent move(QEvent::MouseMove, pos, plot->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(plot.get(), &move);
    }
};

std::unique_ptr<CBench> g_bench;

CBench& Loaded() {
    if (!g_bench)
        g_bench = std::make_unique<CBench>(kPoints);
    return *g_bench;
}

// Shift + drag over the whole experiment: torque, speed and power, a million readings each.
void BM_RangeStatisticsOnTheChart(benchmark::State& state) {
    CBench& bench = Loaded();
    for (auto _ : state) {
        for (int series : {Chart::TorqueSeries(0), Chart::SpeedSeries(0), Chart::PowerSeries(0)}) {
            const CSeriesPoints points(bench.plot.get(), series);
            benchmark::DoNotOptimize(
                Chart::StatisticsOver(points, Chart::PointsBetween(points, -1, kPoints * kReadingStep)));
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 3 * kPoints);
}

// Baseline: one plain pass adding up the values of the same three series.
void BM_BaselineSumOverTheChart(benchmark::State& state) {
    CBench& bench = Loaded();
    for (auto _ : state) {
        for (int series : {Chart::TorqueSeries(0), Chart::SpeedSeries(0), Chart::PowerSeries(0)}) {
            double sum = 0;
            const Chart::CChunkedPoints& data = ChartPoints(bench.plot.get(), series);
            for (std::size_t i = 0; i < data.size(); ++i)
                sum += data.value(i);
            benchmark::DoNotOptimize(sum);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 3 * kPoints);
}

// The readout's lookup: the nearest torque reading, then speed and power at its time.
void BM_ReadingNear(benchmark::State& state) {
    CBench bench(static_cast<int>(state.range(0)));
    std::size_t k = 0;
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ReadingNear(bench.plot.get(), static_cast<double>((k++ * 7919) % n) * kReadingStep + 0.003));
    state.SetComplexityN(state.range(0));
}

// What a cursor frame draws: the cursor's own layer.
void BM_CursorLayerRedraw(benchmark::State& state) {
    CBench& bench = Loaded();
    bench.hover(bench.plot->xAxis->range().center());
    QCPLayer* layer = bench.plot->layer(QStringLiteral("cursor"));
    for (auto _ : state)
        layer->replot();
}

// Baseline: a full replot of the same chart, as any change of its axes or points needs.
void BM_BaselineFullReplot(benchmark::State& state) {
    CBench& bench = Loaded();
    for (auto _ : state)
        bench.plot->replot(QCustomPlot::rpImmediateRefresh);
}

// A burst of 100 mouse moves and the frame that follows: the counters give how many times the
// cursor layer and the whole chart were drawn for it.
void BM_CursorMoveBurst(benchmark::State& state) {
    CBench& bench = Loaded();
    int fullReplots = 0;
    const QMetaObject::Connection counting =
        QObject::connect(bench.plot.get(), &QCustomPlot::afterReplot, [&fullReplots] { ++fullReplots; });
    const int layerBefore = bench.cursor->LayerReplots();
    const QCPRange shown = bench.plot->xAxis->range();
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i)
            bench.hover(shown.lower + shown.size() * (0.1 + 0.008 * i));
        while (bench.cursor->Pacer().pending())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QApplication::processEvents();
    }
    QObject::disconnect(counting);
    const double bursts = static_cast<double>(state.iterations());
    state.counters["layer_redraws_per_burst"] = (bench.cursor->LayerReplots() - layerBefore) / bursts;
    state.counters["full_replots_per_burst"] = fullReplots / bursts;
}

BENCHMARK(BM_RangeStatisticsOnTheChart)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BaselineSumOverTheChart)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadingNear)->RangeMultiplier(10)->Range(1'000, 1'000'000)->Complexity(benchmark::oLogN);
BENCHMARK(BM_CursorLayerRedraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BaselineFullReplot)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CursorMoveBurst)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    return RunGuiBenchmarks(argc, argv, [] { g_bench.reset(); });
}
