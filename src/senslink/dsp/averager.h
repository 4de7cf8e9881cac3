#pragma once

#include <cstdint>

namespace senslink::dsp {

// One averaged reading as the averager produces it.
struct SAveraged {
    std::uint64_t endSample = 0;      // stream index of the sample after the window
    std::uint32_t missingSamples = 0; // samples of the window lost on the line (not in the mean)
    double rawTorque = 0;
    double speedRpm = 0;
    double temperature = -50.0; // degrees C; exactly -50 when no sample carried a temperature
};

// Averages filtered torque over a whole number of samples (the averaging period), the sensor's speed
// reports received during that window, and the temperature over its own, longer period.
//
// Windows follow the sensor's own sample clock, the stream index of each sample (lost frames advance
// it too): a window covers a fixed range of indices and closes when that range has passed, with the
// mean of the samples that arrived in it and the count of those that did not. So a lossy line still
// gives its readings on time; a window in which nothing at all arrived gives no reading.
class CAverager final {
public:
    explicit CAverager(int sampleRate);

    // A change starts a fresh window at the next sample.
    void setPeriods(double averagingSeconds, std::int32_t temperatureSeconds);
    // Starts a fresh torque/speed window; the temperature history stays.
    void restartWindow();

    int samplesPerReading() const { return m_window; }
    int samplesPerTemperature() const { return m_tempWindow; }
    double averagingSeconds() const { return static_cast<double>(m_window) / m_sampleRate; }

    void addSpeed(double rpm) {
        m_speedSum += rpm;
        ++m_speedCount;
    }

    // Adds one sample (sampleIndex: its position in the stream); true when it completes a reading.
    bool add(double torque, std::int8_t temperatureCode, std::uint64_t sampleIndex, SAveraged& out) {
        bool completed = false;
        addBlock(&torque, 1, temperatureCode, sampleIndex, [&](const SAveraged& a) {
            out = a;
            completed = true;
        });
        return completed;
    }

    // Adds n consecutive samples starting at stream index firstIndex, all with one temperature; calls
    // emit(const SAveraged&) for each reading they complete. Sums stay in registers across the block.
    // Indices only grow; a gap before firstIndex is samples lost on the line.
    template <class Emit>
    void addBlock(const double* torque, int n, std::int8_t temperatureCode, std::uint64_t firstIndex,
                  Emit&& emit) {
        if (n <= 0)
            return;
        if (!m_windowOpen) {
            m_windowOpen = true;
            m_windowEnd = firstIndex + static_cast<std::uint64_t>(m_window);
        } else if (firstIndex >= m_windowEnd) {
            // The window ended inside a gap: it closes with what arrived, and windows in which
            // nothing arrived are passed over, keeping the grid.
            if (m_count > 0) {
                SAveraged out;
                finish(m_windowEnd, out);
                emit(static_cast<const SAveraged&>(out));
            } else {
                restartSums();
            }
            const std::uint64_t window = static_cast<std::uint64_t>(m_window);
            m_windowEnd += ((firstIndex - m_windowEnd) / window + 1) * window;
        }
        std::uint64_t untilEnd = m_windowEnd - firstIndex;
        double sum = m_torqueSum;
        int count = m_count;
        std::int64_t tempSum = m_tempSum;
        int tempCount = m_tempCount;
        for (int i = 0; i < n; ++i) {
            tempSum += temperatureCode;
            if (++tempCount >= m_tempWindow) {
                m_temperature = 0.5 * static_cast<double>(tempSum) / tempCount;
                m_haveTemperature = true;
                tempSum = 0;
                tempCount = 0;
            }
            sum += torque[i];
            ++count;
            if (--untilEnd == 0) {
                m_torqueSum = sum;
                m_count = count;
                m_tempSum = tempSum;
                m_tempCount = tempCount;
                SAveraged out;
                finish(m_windowEnd, out);
                emit(static_cast<const SAveraged&>(out));
                m_windowEnd += static_cast<std::uint64_t>(m_window);
                untilEnd = static_cast<std::uint64_t>(m_window);
                sum = 0;
                count = 0;
            }
        }
        m_torqueSum = sum;
        m_count = count;
        m_tempSum = tempSum;
        m_tempCount = tempCount;
    }

    // Samples lost inside the windows closed so far.
    std::uint64_t missingSamples() const { return m_missing; }

private:
    void finish(std::uint64_t endSample, SAveraged& out);
    void restartSums();

    int m_sampleRate;
    int m_window;
    int m_tempWindow;
    double m_torqueSum = 0;
    int m_count = 0;
    double m_speedSum = 0;
    int m_speedCount = 0;
    double m_speed = 0;
    std::int64_t m_tempSum = 0;
    int m_tempCount = 0;
    double m_temperature = -50.0;
    bool m_haveTemperature = false;
    bool m_windowOpen = false;
    std::uint64_t m_windowEnd = 0; // stream index at which the current window closes
    std::uint64_t m_missing = 0;
};

} // namespace senslink::dsp
