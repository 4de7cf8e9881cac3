#pragma once

#include <cstdint>

namespace senslink::dsp {

// Filter codes of _SetFilter.
enum FilterCode : std::int32_t { FilterLowPass1000 = 1, FilterLowPass100 = 2, FilterNone = 3 };

// Second-order Butterworth low-pass (bilinear transform with pre-warping, so the -3 dB point sits exactly
// at the nominal frequency), or a pass-through. Unity gain at DC: a constant input comes out unchanged.
class CLowPass final {
public:
    explicit CLowPass(double sampleRate);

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
            m_y1 = x;
            return x;
        }
        const double y = step(x, m_x1, m_x2, m_y1, m_y2);
        m_x2 = m_x1;
        m_x1 = x;
        m_y2 = m_y1;
        m_y1 = y;
        return y;
    }

    // The same over a block, with the state kept in registers for the whole block.
    void processBlock(const std::int16_t* in, double* out, int n) {
        if (n <= 0)
            return;
        if (!m_primed)
            prime(in[0]);
        if (!m_active) {
            for (int i = 0; i < n; ++i)
                out[i] = in[i];
            m_y1 = out[n - 1];
            return;
        }
        double x1 = m_x1, x2 = m_x2, y1 = m_y1, y2 = m_y2;
        // Two outputs per step, both from the two outputs before them: the feedback chain (a multiply
        // and an add) is then paid once per pair of samples instead of once per sample.
        const double b0 = m_b0, b1 = m_b1, b2 = m_b2, a1 = m_a1, a2 = m_a2;
        const double c1 = a1 * a1 - a2, c2 = a1 * a2;
        int i = 0;
        for (; i + 1 < n; i += 2) {
            const double xa = in[i], xb = in[i + 1];
            const double ea = b0 * xa + b1 * x1 + b2 * x2;
            const double eb = b0 * xb + b1 * xa + b2 * x1;
            const double ya = (ea - a2 * y2) - a1 * y1;
            const double yb = (eb - a1 * ea) + c2 * y2 + c1 * y1;
            out[i] = ya;
            out[i + 1] = yb;
            x2 = xa;
            x1 = xb;
            y2 = ya;
            y1 = yb;
        }
        for (; i < n; ++i) {
            const double x = in[i];
            const double y = step(x, x1, x2, y1, y2);
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            out[i] = y;
        }
        m_x1 = x1;
        m_x2 = x2;
        m_y1 = y1;
        m_y2 = y2;
    }

private:
    void design(double cutoff);

    double m_sampleRate;
    std::int32_t m_code = FilterNone;
    bool m_active = false;
    bool m_primed = false;
    // Direct form I: only the feedback of the last output sits on the critical path from one sample to the
    // next (one multiply and one subtraction), which is what sets the filter's throughput.
    double step(double x, double x1, double x2, double y1, double y2) const {
        const double early = m_b0 * x + m_b1 * x1 + m_b2 * x2 - m_a2 * y2;
        return early - m_a1 * y1;
    }

    double m_b0 = 1, m_b1 = 0, m_b2 = 0, m_a1 = 0, m_a2 = 0;
    double m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0; // last inputs and outputs; m_y1 is the last output
};

// Nominal -3 dB frequency of a filter code; 0 for none or an unknown code.
double CutoffOf(std::int32_t code);

} // namespace senslink::dsp
