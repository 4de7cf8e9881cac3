#include "core/chart/rangestatistics.h"

#include <algorithm>
#include <cmath>

#ifdef __SSE2__
#include <immintrin.h>
#endif

namespace Chart {

namespace {

// The lanes' state, copied out so that a run can be tried and thrown away.
struct Lanes {
    double min[CStatisticsAccumulator::kLanes];
    double max[CStatisticsAccumulator::kLanes];
    double sum[CStatisticsAccumulator::kLanes];
    double sumOfSquares[CStatisticsAccumulator::kLanes];
};

bool AllSumsFinite(const Lanes& lanes) {
    double check = 0;
    for (std::size_t lane = 0; lane < CStatisticsAccumulator::kLanes; ++lane)
        check += lanes.sum[lane] * 0 + lanes.sumOfSquares[lane] * 0;
    return check == 0; // NaN unless every sum is finite
}

// Whole rounds of the lanes without the finiteness test: a NaN or an infinity among the values
// leaves a sum that is no longer finite (it stays NaN or infinite whatever follows), and then the
// caller counts the rounds again with the test. For finite values both ways do the same operations
// on the same numbers in the same order, so the results are the same bit for bit.
template <typename T>
bool AddRoundsOfFinite(const T* values, std::size_t rounds, Lanes& into) {
    constexpr std::size_t kLanes = CStatisticsAccumulator::kLanes;
    Lanes lanes = into; // a local the values cannot alias, so it can live in registers
    for (std::size_t r = 0; r < rounds; ++r, values += kLanes)
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            const double value = static_cast<double>(values[lane]);
            lanes.min[lane] = value < lanes.min[lane] ? value : lanes.min[lane];
            lanes.max[lane] = value > lanes.max[lane] ? value : lanes.max[lane];
            lanes.sum[lane] += value;
            lanes.sumOfSquares[lane] += value * value;
        }
    into = lanes;
    return AllSumsFinite(into);
}

#ifdef __SSE2__
// The same with lanes 0-1 and 2-3 in one vector register each: the compiler does not find this
// itself (it keeps the lanes in scalar registers and spills them). minpd(a, b) is a < b ? a : b,
// the comparison above, and maxpd likewise.
struct Pair {
    __m128d min, max, sum, sumOfSquares;
};

inline Pair LoadPair(const Lanes& lanes, std::size_t lane) {
    return {_mm_loadu_pd(lanes.min + lane), _mm_loadu_pd(lanes.max + lane), _mm_loadu_pd(lanes.sum + lane),
            _mm_loadu_pd(lanes.sumOfSquares + lane)};
}

inline void StorePair(const Pair& pair, Lanes& lanes, std::size_t lane) {
    _mm_storeu_pd(lanes.min + lane, pair.min);
    _mm_storeu_pd(lanes.max + lane, pair.max);
    _mm_storeu_pd(lanes.sum + lane, pair.sum);
    _mm_storeu_pd(lanes.sumOfSquares + lane, pair.sumOfSquares);
}

inline void AddToPair(Pair& pair, __m128d value) {
    pair.min = _mm_min_pd(value, pair.min);
    pair.max = _mm_max_pd(value, pair.max);
    pair.sum = _mm_add_pd(pair.sum, value);
    pair.sumOfSquares = _mm_add_pd(pair.sumOfSquares, _mm_mul_pd(value, value));
}

inline __m128d TwoValues(const double* values) {
    return _mm_loadu_pd(values);
}

inline __m128d TwoValues(const float* values) {
    return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(values))));
}

template <>
bool AddRoundsOfFinite<double>(const double* values, std::size_t rounds, Lanes& into);
template <>
bool AddRoundsOfFinite<float>(const float* values, std::size_t rounds, Lanes& into);

template <typename T>
bool AddRoundsOfFiniteInPairs(const T* values, std::size_t rounds, Lanes& into) {
    Pair low = LoadPair(into, 0);
    Pair high = LoadPair(into, 2);
    for (std::size_t r = 0; r < rounds; ++r, values += CStatisticsAccumulator::kLanes) {
        AddToPair(low, TwoValues(values));
        AddToPair(high, TwoValues(values + 2));
    }
    StorePair(low, into, 0);
    StorePair(high, into, 2);
    return AllSumsFinite(into);
}

#if defined(__x86_64__) && defined(__GNUC__)
// Where the processor has AVX, all four lanes in one 256-bit register: the same operations on the
// same lanes, a quarter of the instructions of the scalar loop. Multiplications and additions stay
// apart (no fused multiply-add), so the sums round as the scalar loop rounds them.
#define MOMENTRIX_STATISTICS_AVX 1
__attribute__((target("avx"))) inline __m256d FourValues(const double* values) {
    return _mm256_loadu_pd(values);
}

__attribute__((target("avx"))) inline __m256d FourValues(const float* values) {
    return _mm256_cvtps_pd(_mm_loadu_ps(values));
}

template <typename T>
__attribute__((target("avx"))) bool AddRoundsOfFiniteInFours(const T* values, std::size_t rounds,
                                                             Lanes& into) {
    __m256d min = _mm256_loadu_pd(into.min);
    __m256d max = _mm256_loadu_pd(into.max);
    __m256d sum = _mm256_loadu_pd(into.sum);
    __m256d sumOfSquares = _mm256_loadu_pd(into.sumOfSquares);
    for (std::size_t r = 0; r < rounds; ++r, values += CStatisticsAccumulator::kLanes) {
        const __m256d value = FourValues(values);
        min = _mm256_min_pd(value, min);
        max = _mm256_max_pd(value, max);
        sum = _mm256_add_pd(sum, value);
        sumOfSquares = _mm256_add_pd(sumOfSquares, _mm256_mul_pd(value, value));
    }
    _mm256_storeu_pd(into.min, min);
    _mm256_storeu_pd(into.max, max);
    _mm256_storeu_pd(into.sum, sum);
    _mm256_storeu_pd(into.sumOfSquares, sumOfSquares);
    return AllSumsFinite(into);
}

bool HasAvx() {
    static const bool has = __builtin_cpu_supports("avx");
    return has;
}
#endif

template <>
bool AddRoundsOfFinite<double>(const double* values, std::size_t rounds, Lanes& into) {
#ifdef MOMENTRIX_STATISTICS_AVX
    if (HasAvx())
        return AddRoundsOfFiniteInFours(values, rounds, into);
#endif
    return AddRoundsOfFiniteInPairs(values, rounds, into);
}
template <>
bool AddRoundsOfFinite<float>(const float* values, std::size_t rounds, Lanes& into) {
#ifdef MOMENTRIX_STATISTICS_AVX
    if (HasAvx())
        return AddRoundsOfFiniteInFours(values, rounds, into);
#endif
    return AddRoundsOfFiniteInPairs(values, rounds, into);
}
#endif

} // namespace

template <typename T>
void CStatisticsAccumulator::addAll(std::span<const T> values) {
    const auto addTo = [this](std::size_t lane, double value) { addToLane(lane, value); };
    std::size_t i = 0;
    // Up to the lane due next one by one, then whole rounds, then the rest one by one.
    for (; i < values.size() && m_next != 0; ++i, m_next = (m_next + 1) % kLanes)
        addTo(m_next, static_cast<double>(values[i]));
    // Rounds in blocks, so that a non-finite value costs a second pass over its block only.
    constexpr std::size_t kBlockRounds = 1024;
    while (i + kLanes <= values.size()) {
        const std::size_t rounds = std::min(kBlockRounds, (values.size() - i) / kLanes);
        Lanes lanes;
        std::copy(m_min, m_min + kLanes, lanes.min);
        std::copy(m_max, m_max + kLanes, lanes.max);
        std::copy(m_sum, m_sum + kLanes, lanes.sum);
        std::copy(m_sumOfSquares, m_sumOfSquares + kLanes, lanes.sumOfSquares);
        if (AddRoundsOfFinite(values.data() + i, rounds, lanes)) {
            std::copy(lanes.min, lanes.min + kLanes, m_min);
            std::copy(lanes.max, lanes.max + kLanes, m_max);
            std::copy(lanes.sum, lanes.sum + kLanes, m_sum);
            std::copy(lanes.sumOfSquares, lanes.sumOfSquares + kLanes, m_sumOfSquares);
            for (std::size_t lane = 0; lane < kLanes; ++lane)
                m_count[lane] += rounds;
            i += rounds * kLanes;
            continue;
        }
        for (const std::size_t end = i + rounds * kLanes; i < end; i += kLanes)
            for (std::size_t lane = 0; lane < kLanes; ++lane)
                addTo(lane, static_cast<double>(values[i + lane]));
    }
    for (; i < values.size(); ++i, m_next = (m_next + 1) % kLanes)
        addTo(m_next, static_cast<double>(values[i]));
}

void CStatisticsAccumulator::add(std::span<const double> values) {
    addAll(values);
}

void CStatisticsAccumulator::add(std::span<const float> values) {
    addAll(values);
}

SRangeStatistics CStatisticsAccumulator::result() const {
    std::size_t count = 0;
    double min = kNone;
    double max = -kNone;
    double sum = 0;
    double sumOfSquares = 0;
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
        count += m_count[lane];
        min = std::fmin(min, m_min[lane]);
        max = std::fmax(max, m_max[lane]);
        sum += m_sum[lane];
        sumOfSquares += m_sumOfSquares[lane];
    }
    if (count == 0)
        return {};
    const double n = static_cast<double>(count);
    SRangeStatistics stats;
    stats.count = count;
    stats.min = min;
    stats.max = max;
    // The mean cannot leave [min, max], but the rounding of a long sum can put it a hair outside.
    stats.mean = std::fmin(std::fmax(sum / n, min), max);
    stats.rms = std::sqrt(sumOfSquares / n);
    return stats;
}

SRangeStatistics StatisticsOf(std::span<const double> values) {
    CStatisticsAccumulator accumulator;
    accumulator.add(values);
    return accumulator.result();
}

SRangeStatistics StatisticsOf(std::span<const float> values) {
    CStatisticsAccumulator accumulator;
    accumulator.add(values);
    return accumulator.result();
}

} // namespace Chart
