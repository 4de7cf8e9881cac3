#pragma once

#include <QApplication>

#include <benchmark/benchmark.h>

#include <functional>

// Benchmarks of windows and charts need a QApplication, so they replace the benchmark library's own
// main() with this. `teardown` releases what the benchmarks kept alive before the application goes.
inline int RunGuiBenchmarks(int argc, char** argv, const std::function<void()>& teardown = {}) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (teardown)
        teardown();
    return 0;
}
