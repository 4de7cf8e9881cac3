#pragma once

#include "sim_options.h"

#include <optional>
#include <string>
#include <string_view>

namespace sim {

// What a leading simulator publishes for a follower: its load (torque waveform in raw counts and its
// speed) and the instant its sample clock began, on the system's monotonic clock that every process
// of the machine shares. A follower derives its own load from it, so both run from one profile and
// one time base, and the relation between them is exact rather than sampled through a file.
struct SLoadProfile {
    Waveform waveform = Waveform::Constant;
    double amplitude = 0;
    double offset = 0;
    double frequency = 1;
    double rpm = 0;
    long long startNs = 0; // steady clock, nanoseconds since its epoch
};

// The file's text: a first line "momentrix-sensor-sim load 1", then "key=value" lines.
std::string FormatLoadProfile(const SLoadProfile& profile);

// Reads the text; on a mistake returns nullopt and says what is wrong in `error`. Every key must be
// present once, numbers finite, the frequency and the speed not negative; unknown keys are mistakes.
std::optional<SLoadProfile> ParseLoadProfile(std::string_view text, std::string& error);

// Writes the profile to `path` through a temporary file renamed into place, so a follower never reads
// half of it. False with `error` set on failure.
bool WriteLoadProfile(const std::string& path, const SLoadProfile& profile, std::string& error);

// Reads the profile at `path`, waiting up to `waitSeconds` for the file to appear (a leader started
// at the same moment may not have written it yet). nullopt with `error` set on failure.
std::optional<SLoadProfile> ReadLoadProfile(const std::string& path, double waitSeconds, std::string& error);

// The follower's options: the leader's waveform with torque × ratio × efficiency and speed / ratio,
// so that output speed = input speed / ratio and output power = efficiency × input power (in raw
// counts, hence in physical units when both sensors share their coefficient and zero). The torque
// phase is shifted by `timeShift` seconds: the follower's start less the leader's.
Options FollowerOptions(const Options& own, const SLoadProfile& leader, double timeShift);

} // namespace sim
