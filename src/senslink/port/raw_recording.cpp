/*
 * Writes samples one by one into memory the caller owns and must keep valid until the recording
 * ends. start() arms it, add() ends it on the last sample and abandon() ends it early; both
 * endings drop the pointers, which allows another start(). Nothing locks here, so the port calls
 * it under its mutex.
 */
#include "senslink/port/raw_recording.h"

#include "senslink/port/clock.h"
#include "senslink/wire/frames.h"

#include <cstring>

namespace senslink {

bool CRawRecording::start(SRawSample* buffer, SRecInfo* info, std::int32_t count) {
    if (active() || buffer == nullptr || info == nullptr || count <= 0)
        return false;
    m_buffer = buffer;
    m_info = info;
    m_count = count;
    m_filled = 0;
    // No real position equals -1, so the first sample reports gauge 0.
    m_gauge = -1;
    return true;
}

CRawRecording::Progress CRawRecording::add(float rawTorque, bool pulse, std::int8_t temperatureCode) {
    Progress progress;
    if (!active())
        return progress;
    if (m_filled == 0) {
        m_info->StartTime = OleDateNow();
        m_info->Version = 0;
        m_info->SampleInterval = 1.0f / static_cast<float>(wire::kSampleRate);
    }
    SRawSample& sample = m_buffer[m_filled];
    sample.RawTorque = rawTorque;
    sample.SpeedPulse = pulse ? 1 : 0;
    sample.Temperature = temperatureCode;
    sample.Unused[0] = 0;
    sample.Unused[1] = 0;
    ++m_filled;
    // The gauge counts half seconds of recorded stream: 0 .. twice the recording's seconds.
    const auto gauge = static_cast<std::int32_t>(static_cast<std::int64_t>(m_filled) * 2 / wire::kSampleRate);
    if (gauge != m_gauge) {
        m_gauge = gauge;
        progress.gauge = gauge;
    }
    if (m_filled == m_count) {
        progress.done = true;
        // m_filled and m_count stay, as the port reads filled() after done.
        m_buffer = nullptr;
        m_info = nullptr;
    }
    return progress;
}

std::int32_t CRawRecording::abandon() {
    if (!active())
        return -1;
    std::memset(static_cast<void*>(m_buffer + m_filled), 0,
                static_cast<std::size_t>(m_count - m_filled) * sizeof(SRawSample));
    // With no sample added, add() never stamped the header.
    if (m_filled == 0) {
        m_info->StartTime = OleDateNow();
        m_info->Version = 0;
        m_info->SampleInterval = 1.0f / static_cast<float>(wire::kSampleRate);
    }
    m_buffer = nullptr;
    m_info = nullptr;
    return m_filled;
}

} // namespace senslink
