#pragma once

#include "senslink/dsp/averager.h"
#include "senslink/dsp/lowpass.h"
#include "senslink/wire/frames.h"

#include <cstdint>

namespace senslink::dsp {

// What happens to every data frame's samples: filter, then average. The reader thread and the
// throughput benchmark both run exactly this.
class CSamplePipeline final {
public:
    explicit CSamplePipeline(int sampleRate) : m_filter(sampleRate), m_averager(sampleRate) {}

    CLowPass& filter() { return m_filter; }
    CAverager& averager() { return m_averager; }
    const CAverager& averager() const { return m_averager; }

    // firstIndex: stream index of the frame's first sample. emit(const SAveraged&) per completed reading.
    template <class Emit>
    void addFrame(const wire::SDataFrame& frame, std::uint64_t firstIndex, Emit&& emit) {
        double filtered[wire::kSamplesPerFrame];
        m_filter.processBlock(frame.torque, filtered, wire::kSamplesPerFrame);
        m_averager.addBlock(filtered, wire::kSamplesPerFrame, frame.temperature, firstIndex, emit);
    }

private:
    CLowPass m_filter;
    CAverager m_averager;
};

} // namespace senslink::dsp
