#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sim {

enum class Waveform { Constant, Sine, Square, Ramp };

struct Options {
    std::string device; // empty: a new pseudo-terminal
    std::string link;   // symlink to create at the slave path
    std::uint32_t id = 12345;
    Waveform waveform = Waveform::Constant;
    double amplitude = 1000; // raw counts
    double offset = 0;       // raw counts
    double frequency = 1;    // Hz
    double rpm = 1500;
    int teeth = 1;
    std::optional<double> temperature = 25.0; // none: the sensor has no temperature probe
    double noise = 0;                         // standard deviation, raw counts
    double corruptRate = 0;                   // probability per byte sent
    double dropRate = 0;                      // probability per sample frame
    bool dropWhenFull = false;                // drop what a full line cannot take instead of waiting for room
    double pauseSeconds = 0;
    double pauseAt = 5;
    double disconnectAfter = 0; // 0: never
    double idDelay = 0;
    double rebootAt = 0; // 0: never
    std::uint32_t gateMs = 2000;
    std::uint64_t seed = 1;
    bool quiet = false;
    // A gearbox on the bench: the leader publishes its load, a follower derives its own from it.
    std::string publish;    // leader: write the load profile here
    std::string follow;     // follower: read the leader's load profile from here
    double ratio = 1;       // follower: input speed / output speed
    double efficiency = 1;  // follower: output power / input power
    double followWait = 10; // follower: seconds to wait for the profile to appear
    double timeShift = 0;   // seconds added to the sample clock for the torque waveform
};

// Parses the command line; on a mistake prints the problem and usage to stderr and returns nullopt.
std::optional<Options> ParseOptions(int argc, char** argv);
void PrintUsage();

} // namespace sim
