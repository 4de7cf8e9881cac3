#pragma once

#include "senslink/dsp/averager.h"
#include "senslink/dsp/lowpass.h"
#include "senslink/wire/frames.h"

#include <cstdint>

namespace senslink::dsp {

// What happens to every data frame's samples: filter, then average. The reader thread and the
// throughput benchmark both run exactly this.
class SamplePipeline final {
public:
    explicit SamplePipeline(int sampleRate) : m_filter(sampleRate), m_averager(sampleRate) {}

    LowPass& filter() { return m_filter; }
    Averager& averager() { return m_averager; }
    const Averager& averager() const { return m_averager; }

    // firstIndex: stream index of the frame's first sample. emit(const Averaged&) per completed reading.
    template <class Emit>
    void addFrame(const wire::DataFrame& frame, std::uint64_t firstIndex, Emit&& emit) {
        double filtered[wire::kSamplesPerFrame];
        m_filter.processBlock(frame.torque, filtered, wire::kSamplesPerFrame);
        m_averager.addBlock(filtered, wire::kSamplesPerFrame, frame.temperature, firstIndex, emit);
    }

private:
    LowPass m_filter;
    Averager m_averager;
};

} // namespace senslink::dsp
