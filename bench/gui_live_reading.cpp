// What the user-interface thread does for each reading of a live measurement: the indicators with
// the overload check, the three chart points and the follow step, then the queued replot, on the
// real main window (offscreen) in a temporary program folder.
//
// The chart draws at most once per displayed frame, so readings fed back to back would mostly be
// served by one replot and the figure would hide it. Each reading here comes a frame and more after
// the previous replot (the wait is not timed), and the run fails unless every reading was drawn.
#include "gui_bench_main.h"
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <QElapsedTimer>

#include <QApplication>
#include <QFrame>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include "core/sensors/sensorparams.h"
#include "core/session/measurementsession.h"
#include "gui/main/mainwindow.h"

namespace {

constexpr double kReadingStep = 0.2; // seconds: the shortest averaging period

struct CLive {
    QTemporaryDir home;
    std::unique_ptr<TfrmMain> window;

    CLive() {
        qputenv("MOMENTRIX_HOME", home.path().toLocal8Bit());
        qputenv("MOMENTRIX_REGISTRY", (home.path() + QStringLiteral("/registry.ini")).toLocal8Bit());
        window = std::make_unique<TfrmMain>();
        SSensorInfo sensor;
        CSensorParams params;
        params.Lookup(12345, sensor); // decoded from the ID: 2000 N·m, rotating
        window->session().assignSlotSensor(0, sensor);
        window->AdaptToSensor(sensor);
        window->SetIndicatorActive(0);
        window->findChild<QFrame*>(QStringLiteral("Panel_Indicator"))->show();
        window->resize(1280, 800);
        window->show();
        QApplication::processEvents();
    }
};

// Set when a run had readings that were not drawn: the figures of this run mean nothing then, so the
// program ends with a failure.
bool g_undrawn = false;

// Longer than any displayed frame (the pacer takes the screen's refresh rate, 16-17 ms at 60 Hz).
constexpr auto kReadingGap = std::chrono::milliseconds(25);

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One drawn reading with the chart already holding range(0) readings.
void BM_LiveReading(benchmark::State& state) {
    CLive live;
    TfrmMain& window = *live.window;
    double t = 0;
    for (int i = 0; i < state.range(0); ++i, t += kReadingStep)
        window.AddPoints(0, t, 500, 78000, 1500);
    window.FollowChart();
    QApplication::processEvents();
    std::int64_t replots = 0;
    QElapsedTimer sinceReplot;
    sinceReplot.start();
    QObject::connect(window.chart(), &QCustomPlot::afterReplot, [&] {
        ++replots;
        sinceReplot.start();
    });
    std::int64_t readings = 0, drawn = 0;
    for (auto _ : state) {
        // Not timed: the frame of the previous replot passes, so this reading's replot is due at once.
        const auto wait = kReadingGap - std::chrono::milliseconds(sinceReplot.elapsed());
        if (wait.count() > 0)
            std::this_thread::sleep_for(wait);
        QApplication::processEvents();
        const std::int64_t before = replots;
        const auto start = std::chrono::steady_clock::now();
        const float torque = static_cast<float>(500 + 10 * (static_cast<int>(t) % 7));
        window.ShowReading(SLiveReading{0, t, 0, 1500, 25, torque, torque * 157.08f});
        window.AddPoints(0, t, torque, torque * 157.08f, 1500);
        window.FollowChart();
        QApplication::processEvents(); // the queued replot and the indicator repaints
        state.SetIterationTime(secondsSince(start));
        ++readings;
        drawn += replots > before ? 1 : 0;
        t += kReadingStep;
    }
    state.counters["points"] = static_cast<double>(state.range(0));
    state.counters["drawn_per_reading"] = readings ? static_cast<double>(drawn) / readings : 0;
    if (drawn != readings) {
        g_undrawn = true;
        const std::string message =
            QStringLiteral("%1 of %2 readings were not drawn: the figure would hide the replot")
                .arg(readings - drawn)
                .arg(readings)
                .toStdString();
        state.SkipWithError(message.c_str());
    }
}

// The indicator side of a reading alone: values, colours, shadows and their repaint, no chart point.
void BM_IndicatorsOnly(benchmark::State& state) {
    CLive live;
    TfrmMain& window = *live.window;
    double t = 0;
    for (auto _ : state) {
        const float torque =
            static_cast<float>(500 + 10 * (static_cast<int>(t) % 7)) + 0.1f * static_cast<float>(t);
        window.ShowReading(SLiveReading{0, t, 0, 1500, 25, torque, torque * 157.08f});
        QApplication::processEvents(); // the indicator repaints
        t += kReadingStep;
    }
}
BENCHMARK(BM_IndicatorsOnly)->Unit(benchmark::kMicrosecond);

// 0, one hour and ten hours of readings at 0.2 s.
BENCHMARK(BM_LiveReading)
    ->Arg(0)
    ->Arg(18'000)
    ->Arg(180'000)
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    const int result = RunGuiBenchmarks(argc, argv);
    return result != 0 ? result : (g_undrawn ? 1 : 0);
}
