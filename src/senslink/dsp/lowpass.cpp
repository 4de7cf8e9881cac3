/*
 * Selects and designs the low-pass filter whose samples are processed in the header. Selecting a
 * code computes the coefficients for its cutoff and, if a signal is already running, restarts the
 * history from the last output.
 */
#include "senslink/dsp/lowpass.h"

#include <cmath>
#include <numbers>

namespace senslink::dsp {

double CutoffOf(std::int32_t code) {
    switch (code) {
    case FilterLowPass1000:
        return 1000.0;
    case FilterLowPass100:
        return 100.0;
    default:
        return 0.0;
    }
}

CLowPass::CLowPass(double sampleRate) : m_sampleRate(sampleRate) {}

bool CLowPass::select(std::int32_t code) {
    if (code != FilterLowPass1000 && code != FilterLowPass100 && code != FilterNone)
        return false;
    m_code = code;
    m_active = code != FilterNone;
    if (m_active)
        design(CutoffOf(code));
    // Before the first sample there is no output to continue from; that sample primes the filter
    // instead.
    if (m_primed)
        prime(m_y1);
    return true;
}

void CLowPass::design(double cutoff) {
    // The cutoff must lie below half the sample rate, where the tangent is still finite and
    // positive.
    const double k = std::tan(std::numbers::pi * cutoff / m_sampleRate);
    const double q = std::numbers::sqrt2;
    const double norm = 1.0 / (1.0 + q * k + k * k);
    m_b0 = k * k * norm;
    m_b1 = 2.0 * m_b0;
    m_b2 = m_b0;
    m_a1 = 2.0 * (k * k - 1.0) * norm;
    m_a2 = (1.0 - q * k + k * k) * norm;
}

void CLowPass::prime(double value) {
    // A constant input equal to the output is the steady state of any unity-gain filter.
    m_x1 = m_x2 = m_y1 = m_y2 = value;
    m_primed = true;
}

} // namespace senslink::dsp
