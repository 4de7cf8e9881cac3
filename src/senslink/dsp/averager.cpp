#include "senslink/dsp/averager.h"

#include <algorithm>
#include <cmath>

namespace senslink::dsp {
namespace {

constexpr double kMaxSeconds = 3600.0;

int SamplesOf(double seconds, int sampleRate) {
    if (!std::isfinite(seconds) || seconds <= 0)
        return 1;
    return static_cast<int>(std::max(1.0, std::round(std::min(seconds, kMaxSeconds) * sampleRate)));
}

} // namespace

CAverager::CAverager(int sampleRate)
    : m_sampleRate(sampleRate), m_window(SamplesOf(0.5, sampleRate)), m_tempWindow(sampleRate) {}

void CAverager::setPeriods(double averagingSeconds, std::int32_t temperatureSeconds) {
    const int window = SamplesOf(averagingSeconds, m_sampleRate);
    // A temperature period of 0 or less follows the averaging period.
    const int tempWindow = temperatureSeconds > 0 ? SamplesOf(temperatureSeconds, m_sampleRate) : window;
    if (window != m_window)
        restartWindow();
    if (tempWindow != m_tempWindow) {
        m_tempSum = 0;
        m_tempCount = 0;
    }
    m_window = window;
    m_tempWindow = tempWindow;
}

void CAverager::restartWindow() {
    m_windowOpen = false;
    restartSums();
}

void CAverager::restartSums() {
    m_torqueSum = 0;
    m_count = 0;
    m_speedSum = 0;
    m_speedCount = 0;
}

void CAverager::finish(std::uint64_t endSample, SAveraged& out) {
    out.endSample = endSample;
    out.rawTorque = m_torqueSum / m_count;
    out.missingSamples = static_cast<std::uint32_t>(m_window - std::min(m_count, m_window));
    m_missing += out.missingSamples;
    // The sensor reports speed a few times a second; a window without a report keeps the last value.
    if (m_speedCount > 0)
        m_speed = m_speedSum / m_speedCount;
    out.speedRpm = m_speed;
    if (m_haveTemperature)
        out.temperature = m_temperature;
    else if (m_tempCount > 0) // the first temperature period is still running: its mean so far
        out.temperature = 0.5 * static_cast<double>(m_tempSum) / m_tempCount;
    else
        out.temperature = -50.0;
    restartSums();
}

} // namespace senslink::dsp
