// A 60 s raw recording of one slot (314,160 samples): the calculation (construction with the speed
// preparation, then Convert) in samples per second, and writing its Record1.txt against a plain
// fwrite of the same bytes, measured in pairs inside one iteration, the pair's order swapping every
// iteration. The "ratio" counter is the Momentrix time over the fwrite time.
#include "alternately.h"
#include "core/recording/recordchannel.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

constexpr std::int32_t kSamples = 60 * kRawSamplesPerSecond;

// A sine torque and a pulse line of `pulsesPerSecond` (rpm × teeth / 60), high half of each period.
std::vector<SRawSample> Recording(double pulsesPerSecond) {
    std::vector<SRawSample> samples(kSamples);
    for (std::int32_t i = 0; i < kSamples; ++i) {
        const double t = static_cast<double>(i) / kRawSamplesPerSecond;
        samples[i].RawTorque = static_cast<float>(1500 * std::sin(t) + 200);
        samples[i].SpeedPulse = std::fmod(t * pulsesPerSecond, 1.0) < 0.5 ? 1 : 0;
        samples[i].Temperature = 50;
    }
    return samples;
}

SSensorInfo Record() {
    SSensorInfo r;
    r.SensorID = 12345;
    r.Coefficient = 0.52124053f;
    r.TempCompensation = 1;
    r.TempCoefGain = 0.00044f;
    r.RefTemperature = 20;
    r.ToothCount = 1;
    return r;
}

double secondsOf(const auto& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Arg: pulses per second. 25 is 1500 rpm with one tooth; 1000 is 6000 rpm with ten teeth, where
// every averaging window holds about a hundred edges.
void BM_CalculateRecording(benchmark::State& state) {
    const auto samples = Recording(static_cast<double>(state.range(0)));
    const SSensorInfo record = Record();
    for (auto _ : state) {
        CAccountSimple account(samples, 1.0f / kRawSamplesPerSecond);
        account.Convert(record, false);
        benchmark::DoNotOptimize(account.samples().data());
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_CalculateRecording)->ArgName("pulses_per_s")->Arg(25)->Arg(1000)->Unit(benchmark::kMillisecond);

// Arg 0: CRecordChannel::WriteText to a plain file against fwrite of its bytes, both to the page
// cache. Arg 1: WriteTextFile as the window runs it (temporary file, synced, renamed) against
// fwrite followed by fdatasync.
void BM_WriteRecordText(benchmark::State& state) {
    const bool durable = state.range(0) != 0;
    const auto samples = Recording(25);
    CRecordChannel channel(0);
    SRecInfo info{};
    info.StartTime = 46374.5859375;
    info.SampleInterval = 1.0f / kRawSamplesPerSecond;
    if (!channel.SetRecorded(samples, info))
        std::abort();
    if (!channel.MakeCalculation())
        std::abort();
    const SSensorInfo record = Record();
    if (!channel.Calculate(&record, false))
        std::abort();
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!channel.WriteText(buffer))
            std::abort();
    }
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("Record1.txt"));
    const QByteArray theirs = QFile::encodeName(dir.filePath(QStringLiteral("fwrite.txt")));
    const auto writeOurs = [&] {
        if (durable) {
            if (!channel.WriteTextFile(ours))
                std::abort();
            return;
        }
        QFile file(ours);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !channel.WriteText(file))
            std::abort();
    };
    const auto writeTheirs = [&] {
        std::FILE* out = std::fopen(theirs.constData(), "wb");
        if (!out)
            std::abort();
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), out);
        std::fflush(out);
        if (durable)
            ::fdatasync(fileno(out));
        std::fclose(out);
    };
    double oursTime = 0, theirsTime = 0;
    bool oursFirst = false;
    for (auto _ : state) {
        const auto [o, b] = alternately(
            oursFirst, [&] { return secondsOf(writeOurs); }, [&] { return secondsOf(writeTheirs); });
        state.SetIterationTime(o);
        oursTime += o;
        theirsTime += b;
    }
    state.counters["fwrite_ms"] = benchmark::Counter(1000 * theirsTime / state.iterations());
    state.counters["ratio"] = oursTime / theirsTime;
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_WriteRecordText)
    ->ArgName("durable")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
