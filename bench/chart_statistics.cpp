// The range statistics over a million readings and the cursor's nearest-reading lookup, each next
// to a baseline that does the least such work can do: one plain pass summing the values, and a
// plain binary search over a vector of times.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/chart/rangestatistics.h"
#include "core/chart/timeseries.h"

namespace {

constexpr std::size_t kReadings = 1'000'000;
constexpr double kReadingStep = 0.01; // seconds between readings of a fast averaging period

const std::vector<double>& Values() {
    static const std::vector<double> values = [] {
        std::vector<double> v(kReadings);
        std::uint32_t seed = 12345;
        for (std::size_t i = 0; i < v.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            v[i] =
                2000 * std::sin(static_cast<double>(i) * kReadingStep / 50) + static_cast<double>(seed >> 20);
        }
        return v;
    }();
    return values;
}

void BM_StatisticsOfAMillionReadings(benchmark::State& state) {
    const std::vector<double>& values = Values();
    for (auto _ : state)
        benchmark::DoNotOptimize(Chart::StatisticsOf(values));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values.size()));
}

// Baseline: one pass adding the values up, nothing else.
void BM_BaselineSumOfAMillionReadings(benchmark::State& state) {
    const std::vector<double>& values = Values();
    for (auto _ : state) {
        double sum = 0;
        for (double v : values)
            sum += v;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values.size()));
}

struct CVectorSeries {
    std::vector<double> times;
    std::size_t size() const { return times.size(); }
    double time(std::size_t i) const { return times[i]; }
    double value(std::size_t i) const { return times[i]; }
    std::size_t lowerBound(double t) const {
        return static_cast<std::size_t>(std::lower_bound(times.begin(), times.end(), t) - times.begin());
    }
};

CVectorSeries Series(std::size_t n) {
    CVectorSeries series;
    series.times.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        series.times[i] = static_cast<double>(i) * kReadingStep;
    return series;
}

// Times spread over the series, so the searches do not all take the same path.
double Probe(std::size_t k, std::size_t n) {
    return static_cast<double>((k * 7919) % n) * kReadingStep + kReadingStep / 3;
}

void BM_NearestReading(benchmark::State& state) {
    const CVectorSeries series = Series(static_cast<std::size_t>(state.range(0)));
    std::size_t k = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Chart::NearestIndex(series, Probe(k++, series.size())));
    state.SetComplexityN(state.range(0));
}

// Baseline: std::lower_bound alone.
void BM_BaselineLowerBound(benchmark::State& state) {
    const CVectorSeries series = Series(static_cast<std::size_t>(state.range(0)));
    std::size_t k = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            std::lower_bound(series.times.begin(), series.times.end(), Probe(k++, series.size())));
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_StatisticsOfAMillionReadings)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BaselineSumOfAMillionReadings)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_NearestReading)->RangeMultiplier(10)->Range(1'000, 10'000'000)->Complexity(benchmark::oLogN);
BENCHMARK(BM_BaselineLowerBound)->RangeMultiplier(10)->Range(1'000, 10'000'000)->Complexity(benchmark::oLogN);

} // namespace
