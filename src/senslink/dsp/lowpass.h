#pragma once

#include <cstdint>

namespace senslink::dsp {

// Filter codes of _SetFilter.
enum FilterCode : std::int32_t { FilterLowPass1000 = 1, FilterLowPass100 = 2, FilterNone = 3 };

// Second-order Butterworth low-pass (bilinear transform with pre-warping, so the -3 dB point sits exactly
// at the nominal frequency), or a pass-through. Unity gain at DC: a constant input comes out unchanged.
class LowPass final {
public:
    explicit LowPass(double sampleRate);

    // Selects a filter by code; any other code leaves the filter as it was (returns false). The new
    // filter starts from the last output in steady state, so switching does not kick the readings.
    bool select(std::int32_t code);
    std::int32_t code() const { return m_code; }

    // Starts in steady state at value (no transient from zero).
    void prime(double value);

    // Forgets the signal: the next sample primes the filter.
    void restart() { m_primed = false; }

    double process(double x) {
        if (!m_primed)
            prime(x);
        if (!m_active) {
            m_last = x;
            return x;
        }
        const double y = m_b0 * x + m_s1;
        m_s1 = m_b1 * x - m_a1 * y + m_s2;
        m_s2 = m_b2 * x - m_a2 * y;
        m_last = y;
        return y;
    }

private:
    void design(double cutoff);

    double m_sampleRate;
    std::int32_t m_code = FilterNone;
    bool m_active = false;
    bool m_primed = false;
    double m_b0 = 1, m_b1 = 0, m_b2 = 0, m_a1 = 0, m_a2 = 0;
    double m_s1 = 0, m_s2 = 0;
    double m_last = 0;
};

// Nominal -3 dB frequency of a filter code; 0 for none or an unknown code.
double CutoffOf(std::int32_t code);

} // namespace senslink::dsp
