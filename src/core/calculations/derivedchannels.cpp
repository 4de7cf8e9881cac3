/*
 * Computes efficiency, speed ratio and torque ratio from an input and an output reading. LimitsFor
 * turns the input sensor's ratings into cut-offs, and DeriveChannels applies them through one
 * guarded division. A blank in one value leaves the others untouched.
 */
#include "core/calculations/derivedchannels.h"

#include <cmath>
#include <numbers>

namespace {

// NaN, infinite and negative values become 0, so a bad rating or limit removes the cut-off instead
// of spoiling the comparison.
double nonNegative(double value) {
    return std::isfinite(value) && value > 0 ? value : 0.0;
}

// numerator / denominator when |denominator| reaches the limit and is not zero; blank otherwise.
std::optional<double> quotient(double numerator, double denominator, double limit) {
    if (!std::isfinite(numerator) || !std::isfinite(denominator) || denominator == 0.0 ||
        std::fabs(denominator) < nonNegative(limit))
        return std::nullopt;
    const double q = numerator / denominator;
    if (!std::isfinite(q))
        return std::nullopt;
    return q == 0.0 ? 0.0 : q; // no "-0" in an export
}

} // namespace

// For example, 100 N·m at 3000 rpm gives about 31416 W, which puts the efficiency cut-off near 314
// W.
double RatedPowerOf(const SSensorInfo& input) {
    return nonNegative(input.RatedValue) * nonNegative(static_cast<double>(input.MaxSpeed)) * 2.0 *
           std::numbers::pi / 60.0;
}

SDerivedLimits LimitsFor(const SSensorInfo* input) {
    SDerivedLimits limits;
    limits.minOutputSpeed = kMinOutputSpeedRpm;
    if (input) {
        limits.minInputPower = kEfficiencyPowerFraction * RatedPowerOf(*input);
        limits.minInputTorque = kTorqueRatioTorqueFraction * nonNegative(input->RatedValue);
    }
    return limits;
}

SDerivedValues DeriveChannels(const SShaftReading& in, const SShaftReading& out,
                              const SDerivedLimits& limits) {
    SDerivedValues values;
    if (const auto ratio = quotient(out.power, in.power, limits.minInputPower))
        values.efficiency = *ratio * 100.0;
    // A finite quotient can still overflow when multiplied by 100.
    if (values.efficiency && !std::isfinite(*values.efficiency))
        values.efficiency.reset();
    // Input over output here, unlike the other two, so the output speed is the divisor the limit
    // guards.
    values.speedRatio = quotient(in.speed, out.speed, limits.minOutputSpeed);
    values.torqueRatio = quotient(out.torque, in.torque, limits.minInputTorque);
    return values;
}
