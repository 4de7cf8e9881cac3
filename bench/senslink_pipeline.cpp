// The sensor link's work per sample on one core. ReaderStep runs what the port's reader thread runs for
// each read from the line: its lock, the decoder (sync search and CRC), the sequence check, the raw
// recording check, the filter and averaging, and the push into the reading queue, with a consumer
// taking the readings out as _ReadItem does. DecodeFilterAverage runs the decoder and the pipeline
// alone, for comparison. The live stream is 5236 samples a second.
#include "senslink/dsp/pipeline.h"
#include "senslink/port/sensor_port.h"
#include "senslink/port/transport.h"
#include "senslink/wire/decoder.h"
#include "senslink/wire/frames.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace senslink;

namespace {

std::vector<std::uint8_t> MakeStream(int frames) {
    std::vector<std::uint8_t> stream;
    std::uint8_t buf[wire::kMaxFrameSize];
    std::uint64_t k = 0;
    for (int f = 0; f < frames; ++f) {
        wire::SDataFrame frame;
        frame.seq = static_cast<std::uint8_t>(f);
        frame.temperature = 50;
        for (int i = 0; i < wire::kSamplesPerFrame; ++i, ++k) {
            frame.torque[i] = static_cast<std::int16_t>(1000 + 800 * std::sin(0.01 * static_cast<double>(k)));
            if ((k / 40) % 2)
                frame.pulses |= static_cast<std::uint8_t>(1u << i);
        }
        const std::size_t n = wire::Encode(frame, buf);
        stream.insert(stream.end(), buf, buf + n);
        if (f % 65 == 0) { // a status frame every tenth of a second, as the sensor sends them
            wire::SStatusFrame status;
            status.sensorId = 12345;
            status.speedMilliRpm = 1500000;
            status.flags = wire::StatusSpeedValid | wire::StatusStreaming;
            const std::size_t m = wire::Encode(status, buf);
            stream.insert(stream.end(), buf, buf + m);
        }
    }
    return stream;
}

// A line that has already delivered everything: the benchmark hands its bytes to the port directly.
// What the port writes (commands) goes nowhere.
class CSilentLine final : public CTransport {
public:
    SReadResult read(std::uint8_t*, std::size_t, int) override { return {ReadStatus::Timeout, 0, 0}; }
    bool write(const std::uint8_t*, std::size_t) override { return true; }
    void cancel() override {}
    void flushInput() override {}
    SLineCounters lineCounters() override { return {}; }
    int bytesWaiting() override { return 0; }
};

void ReaderStep(benchmark::State& state) {
    const auto stream = MakeStream(8192); // 65536 samples, about 12.5 s of stream
    CSensorPort port(1, std::make_unique<CSilentLine>(), {});
    port.setFilter(static_cast<std::int32_t>(state.range(0)));
    port.setAveraging(0.1, 1);
    constexpr std::size_t kRead = 4096; // bytes per read from the line, as the reader asks for
    std::uint64_t readings = 0;
    double sink = 0;
    SReadItem item{};
    for (auto _ : state) {
        for (std::size_t at = 0; at < stream.size(); at += kRead) {
            const std::size_t n = std::min(kRead, stream.size() - at);
            if (!port.handleRead({ReadStatus::Data, n, 0}, stream.data() + at, CSensorPort::Clock::now()))
                std::abort();
        }
        // The measurement thread's side: the readings of the pass taken out, each under the lock, as
        // _ReadItem does (only those waiting: an empty queue would make it wait for the next one).
        const std::int32_t waiting = port.diagnostics().values[6];
        for (std::int32_t i = 0; i < waiting && port.readItem(item) == 1; ++i) {
            sink += item.RawTorque;
            ++readings;
        }
    }
    benchmark::DoNotOptimize(sink);
    const CSensorPort::SampleCounts counts = port.sampleCounts();
    if (counts.lost != 0)
        std::abort(); // the stream is whole: a loss would mean the sequence check misread it
    state.SetItemsProcessed(static_cast<std::int64_t>(counts.received));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
    state.counters["readings"] = static_cast<double>(readings);
}

void DecodeFilterAverage(benchmark::State& state) {
    const auto stream = MakeStream(8192); // 65536 samples, about 12.5 s of stream
    wire::CFrameDecoder decoder;
    dsp::CSamplePipeline pipeline(wire::kSampleRate);
    pipeline.filter().select(static_cast<std::int32_t>(state.range(0)));
    pipeline.averager().setPeriods(0.1, 1);
    std::uint64_t sampleIndex = 0, readings = 0;
    double sink = 0;
    constexpr std::size_t kRead = 4096; // bytes per read from the line
    for (auto _ : state) {
        for (std::size_t at = 0; at < stream.size(); at += kRead) {
            const std::size_t n = std::min(kRead, stream.size() - at);
            decoder.feed(stream.data() + at, n, [&](const wire::SRawFrame& raw) {
                if (raw.type == static_cast<std::uint8_t>(wire::FrameType::Status)) {
                    const wire::SStatusFrame status = wire::ParseStatus(raw.seq, raw.payload);
                    pipeline.averager().addSpeed(status.speedMilliRpm / 1000.0);
                    return;
                }
                if (raw.type != static_cast<std::uint8_t>(wire::FrameType::Data))
                    return;
                const wire::SDataFrame frame = wire::ParseData(raw.seq, raw.payload);
                pipeline.addFrame(frame, sampleIndex, [&](const dsp::SAveraged& out) {
                    sink += out.rawTorque;
                    ++readings;
                });
                sampleIndex += wire::kSamplesPerFrame;
            });
        }
    }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(static_cast<std::int64_t>(sampleIndex));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
    state.counters["readings"] = static_cast<double>(readings);
}

} // namespace

BENCHMARK(ReaderStep)->Arg(dsp::FilterNone)->Arg(dsp::FilterLowPass1000)->Arg(dsp::FilterLowPass100);
BENCHMARK(DecodeFilterAverage)->Arg(dsp::FilterNone)->Arg(dsp::FilterLowPass1000)->Arg(dsp::FilterLowPass100);
