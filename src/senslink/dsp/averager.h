#pragma once

#include <cstdint>

namespace senslink::dsp {

// One averaged reading as the averager produces it.
struct Averaged {
    std::uint64_t endSample = 0; // stream index of the sample after the window
    double rawTorque = 0;
    double speedRpm = 0;
    double temperature = -50.0; // degrees C; exactly -50 when no sample carried a temperature
};

// Averages filtered torque over a whole number of samples (the averaging period), the sensor's speed
// reports received during that window, and the temperature over its own, longer period.
class Averager final {
public:
    explicit Averager(int sampleRate);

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
    bool add(double torque, std::int8_t temperatureCode, std::uint64_t sampleIndex, Averaged& out) {
        m_tempSum += temperatureCode;
        if (++m_tempCount >= m_tempWindow) {
            m_temperature = 0.5 * static_cast<double>(m_tempSum) / m_tempCount;
            m_haveTemperature = true;
            m_tempSum = 0;
            m_tempCount = 0;
        }
        m_torqueSum += torque;
        if (++m_count < m_window)
            return false;
        finish(sampleIndex + 1, out);
        return true;
    }

private:
    void finish(std::uint64_t endSample, Averaged& out);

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
};

} // namespace senslink::dsp
