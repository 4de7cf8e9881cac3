// What the user-interface thread does for each reading of a live measurement: the indicators with
// the overload check, the three chart points and the follow step, then the queued replot, on the
// real main window (offscreen) in a temporary program folder.
#include "gui_bench_main.h"
#include <memory>

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include "core/sensors/sensorparams.h"
#include "gui/main/mainwindow.h"
#include "gui/main/viewthread.h"

namespace {

constexpr double kReadingStep = 0.2; // seconds: the shortest averaging period

struct Live {
    QTemporaryDir home;
    std::unique_ptr<TfrmMain> window;

    Live() {
        qputenv("MOMENTRIX_HOME", home.path().toLocal8Bit());
        qputenv("MOMENTRIX_REGISTRY", (home.path() + QStringLiteral("/registry.ini")).toLocal8Bit());
        window = std::make_unique<TfrmMain>();
        SSensorInfo sensor;
        CSensorParams params;
        params.Lookup(12345, sensor); // decoded from the ID: 2000 N·m, rotating
        window->SlotSensors[0] = std::make_unique<SSensorInfo>(sensor);
        window->AdaptToSensor(sensor);
        window->SetIndicatorActive(0);
        window->Panel_Indicator->show();
        window->resize(1280, 800);
        window->show();
        QApplication::processEvents();
    }
};

// One reading with the chart already holding range(0) readings.
void BM_LiveReading(benchmark::State& state) {
    Live live;
    TfrmMain& window = *live.window;
    double t = 0;
    for (int i = 0; i < state.range(0); ++i, t += kReadingStep)
        window.AddPoints(0, t, 500, 78000, 1500);
    window.FollowChart();
    QApplication::processEvents();
    for (auto _ : state) {
        const float torque = static_cast<float>(500 + 10 * (static_cast<int>(t) % 7));
        window.ShowReading(SLiveReading{0, t, 0, 1500, 25, torque, torque * 157.08f});
        window.AddPoints(0, t, torque, torque * 157.08f, 1500);
        window.FollowChart();
        QApplication::processEvents(); // the queued replot and the indicator repaints
        t += kReadingStep;
    }
    state.counters["points"] = static_cast<double>(state.range(0));
}

// The indicator side of a reading alone: values, colours, shadows and their repaint, no chart point.
void BM_IndicatorsOnly(benchmark::State& state) {
    Live live;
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
BENCHMARK(BM_LiveReading)->Arg(0)->Arg(18'000)->Arg(180'000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return RunGuiBenchmarks(argc, argv);
}
