#pragma once

#include "core/sensors/sensorinfo.h"

#include <optional>

// The channels a bench with a sensor on each side of a gearbox (a coupling, a motor–brake pair)
// derives from two slots: efficiency, speed ratio and torque ratio. Plain functions of two readings,
// shared by the live view, the exports and the command line so that all of them show the same
// numbers and the same blanks.

// The slots of the pair: power flows in at `input` and out at `output` (slots 0 to 3).
struct SSlotPair {
    int input = 0;
    int output = 1;

    bool valid() const { return input >= 0 && input < 4 && output >= 0 && output < 4 && input != output; }
    friend bool operator==(const SSlotPair&, const SSlotPair&) = default;
};

// One side of the pair as the program holds it: torque in the sensor's base unit, speed in rpm, power
// in the torque unit times rad/s (watts for N·m).
struct SShaftReading {
    double torque = 0;
    double speed = 0;
    double power = 0;
};

// Where a derived value has no meaning and stays blank. Magnitudes: a reading counts when its absolute
// value reaches the limit, so a brake running backwards is judged like one running forwards.
struct SDerivedLimits {
    double minInputPower = 0;  // efficiency is blank below it (and always at zero input power)
    double minInputTorque = 0; // torque ratio is blank below it (and always at zero input torque)
    double minOutputSpeed = 1; // speed ratio is blank below it, rpm
};

// A blank is no value: not 0, not infinite. The exports leave its field empty.
struct SDerivedValues {
    std::optional<double> efficiency;  // η = 100 × P_out / P_in, percent
    std::optional<double> speedRatio;  // i = n_in / n_out
    std::optional<double> torqueRatio; // M_out / M_in

    friend bool operator==(const SDerivedValues&, const SDerivedValues&) = default;
};

// The fraction of the input sensor's rated power below which the efficiency is blank: at a standing
// or idling shaft the quotient of two small, noisy powers means nothing.
inline constexpr double kEfficiencyPowerFraction = 0.01;
// The same fraction of the input sensor's rated torque for the torque ratio.
inline constexpr double kTorqueRatioTorqueFraction = 0.01;
// Output speed in rpm below which the speed ratio is blank.
inline constexpr double kMinOutputSpeedRpm = 1.0;

// The input sensor's rated power: RatedValue × MaxSpeed × 2π/60, in the record's torque unit times
// rad/s (watts for N·m). A field that is negative or not a number counts as 0.
double RatedPowerOf(const SSensorInfo& input);

// The limits for an input sensor: minInputPower = 1 % of its rated power, minInputTorque = 1 % of its
// RatedValue, minOutputSpeed = 1 rpm. Without a record (a file that holds none) both input limits
// are 0, so only a zero input blanks the quotient.
SDerivedLimits LimitsFor(const SSensorInfo* input);

// The three derived values of one pair of readings. A reading that is not a finite number blanks
// every value it enters; a quotient that overflows is blank too.
SDerivedValues DeriveChannels(const SShaftReading& in, const SShaftReading& out,
                              const SDerivedLimits& limits);
