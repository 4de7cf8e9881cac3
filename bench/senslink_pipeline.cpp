// The sensor link's work per sample on one core: cut frames out of the byte stream (CRC included), unpack
// them, filter and average. The live stream is 5236 samples a second.
#include "senslink/dsp/pipeline.h"
#include "senslink/wire/decoder.h"
#include "senslink/wire/frames.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace senslink;

namespace {

std::vector<std::uint8_t> MakeStream(int frames) {
    std::vector<std::uint8_t> stream;
    std::uint8_t buf[wire::kMaxFrameSize];
    std::uint64_t k = 0;
    for (int f = 0; f < frames; ++f) {
        wire::DataFrame frame;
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
            wire::StatusFrame status;
            status.sensorId = 12345;
            status.speedMilliRpm = 1500000;
            status.flags = wire::StatusSpeedValid | wire::StatusStreaming;
            const std::size_t m = wire::Encode(status, buf);
            stream.insert(stream.end(), buf, buf + m);
        }
    }
    return stream;
}

void DecodeFilterAverage(benchmark::State& state) {
    const auto stream = MakeStream(8192); // 65536 samples, about 12.5 s of stream
    wire::FrameDecoder decoder;
    dsp::SamplePipeline pipeline(wire::kSampleRate);
    pipeline.filter().select(static_cast<std::int32_t>(state.range(0)));
    pipeline.averager().setPeriods(0.1, 1);
    std::uint64_t sampleIndex = 0, readings = 0;
    double sink = 0;
    constexpr std::size_t kRead = 4096; // bytes per read from the line
    for (auto _ : state) {
        for (std::size_t at = 0; at < stream.size(); at += kRead) {
            const std::size_t n = std::min(kRead, stream.size() - at);
            decoder.feed(stream.data() + at, n, [&](const wire::RawFrame& raw) {
                if (raw.type == static_cast<std::uint8_t>(wire::FrameType::Status)) {
                    const wire::StatusFrame status = wire::ParseStatus(raw.seq, raw.payload);
                    pipeline.averager().addSpeed(status.speedMilliRpm / 1000.0);
                    return;
                }
                if (raw.type != static_cast<std::uint8_t>(wire::FrameType::Data))
                    return;
                const wire::DataFrame frame = wire::ParseData(raw.seq, raw.payload);
                pipeline.addFrame(frame, sampleIndex, [&](const dsp::Averaged& out) {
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

BENCHMARK(DecodeFilterAverage)->Arg(dsp::FilterNone)->Arg(dsp::FilterLowPass1000)->Arg(dsp::FilterLowPass100);
