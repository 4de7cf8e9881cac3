// The range statistics over a million readings and the cursor's nearest-reading lookup, each next
// to a baseline that does the least such work can do: one pass summing the values (one lane, and
// four lanes that the compiler turns into vector registers), and a plain binary search over a
// vector of times. The statistics and the four-lane sum are also timed in pairs inside each
// iteration, the pair's order swapping every iteration; "ratio" is the statistics' time over the
// sum's.
#include "alternately.h"

#include <algorithm>
#include <chrono>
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

// The least a pass over the values can cost: four independent sums, which the compiler keeps in
// vector registers.
double FourLaneSum(const std::vector<double>& values) {
    double lanes[4] = {};
    std::size_t i = 0;
    for (; i + 4 <= values.size(); i += 4)
        for (std::size_t lane = 0; lane < 4; ++lane)
            lanes[lane] += values[i + lane];
    for (; i < values.size(); ++i)
        lanes[0] += values[i];
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
}

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// The same four lanes in one 256-bit register, for processors with AVX: the statistics take that
// path there, so this is their like-for-like baseline.
__attribute__((target("avx"))) double FourLaneSumAvx(const std::vector<double>& values) {
    __m256d lanes = _mm256_setzero_pd();
    std::size_t i = 0;
    for (; i + 4 <= values.size(); i += 4)
        lanes = _mm256_add_pd(lanes, _mm256_loadu_pd(values.data() + i));
    double sums[4];
    _mm256_storeu_pd(sums, lanes);
    for (; i < values.size(); ++i)
        sums[0] += values[i];
    return (sums[0] + sums[1]) + (sums[2] + sums[3]);
}
#define HAVE_AVX_SUM 1
#endif

void BM_BaselineFourLaneSumOfAMillionReadings(benchmark::State& state) {
    const std::vector<double>& values = Values();
    for (auto _ : state)
        benchmark::DoNotOptimize(FourLaneSum(values));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values.size()));
}

template <class Work>
double SecondsOf(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The statistics against the four-lane sum, both in every iteration.
void BM_StatisticsAgainstFourLaneSum(benchmark::State& state) {
    const std::vector<double>& values = Values();
    double oursTime = 0, sumTime = 0;
    bool oursFirst = false;
    for (auto _ : state) {
        const auto [o, b] = alternately(
            oursFirst,
            [&] { return SecondsOf([&] { benchmark::DoNotOptimize(Chart::StatisticsOf(values)); }); },
            [&] { return SecondsOf([&] { benchmark::DoNotOptimize(FourLaneSum(values)); }); });
        state.SetIterationTime(o);
        oursTime += o;
        sumTime += b;
    }
    state.counters["sum_ms"] = benchmark::Counter(1000 * sumTime / static_cast<double>(state.iterations()));
    state.counters["ratio"] = oursTime / sumTime;
}

#ifdef HAVE_AVX_SUM
// The statistics against the four lanes in one AVX register, both in every iteration.
void BM_StatisticsAgainstFourLaneSumAvx(benchmark::State& state) {
    if (!__builtin_cpu_supports("avx")) {
        state.SkipWithError("no AVX on this processor");
        return;
    }
    const std::vector<double>& values = Values();
    double oursTime = 0, sumTime = 0;
    bool oursFirst = false;
    for (auto _ : state) {
        const auto [o, b] = alternately(
            oursFirst,
            [&] { return SecondsOf([&] { benchmark::DoNotOptimize(Chart::StatisticsOf(values)); }); },
            [&] { return SecondsOf([&] { benchmark::DoNotOptimize(FourLaneSumAvx(values)); }); });
        state.SetIterationTime(o);
        oursTime += o;
        sumTime += b;
    }
    state.counters["sum_ms"] = benchmark::Counter(1000 * sumTime / static_cast<double>(state.iterations()));
    state.counters["ratio"] = oursTime / sumTime;
}
BENCHMARK(BM_StatisticsAgainstFourLaneSumAvx)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
#endif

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
BENCHMARK(BM_BaselineFourLaneSumOfAMillionReadings)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_StatisticsAgainstFourLaneSum)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_NearestReading)->RangeMultiplier(10)->Range(1'000, 10'000'000)->Complexity(benchmark::oLogN);
BENCHMARK(BM_BaselineLowerBound)->RangeMultiplier(10)->Range(1'000, 10'000'000)->Complexity(benchmark::oLogN);

} // namespace
