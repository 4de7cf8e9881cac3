#pragma once

#include <optional>
#include <string>

namespace vsim {

enum class Waveform { Constant, Sine, Square, Ramp };

struct Options {
    std::string device; // empty: a new pseudo-terminal
    std::string link;   // symlink to create at the pseudo-terminal's path
    double value = 1.0; // volts; the mean of the waveform
    Waveform waveform = Waveform::Constant;
    double amplitude = 0.5;
    double frequency = 0.2;    // Hz
    double rate = 10;          // lines per second
    bool crlf = false;         // CR LF endings instead of CR
    char point = '.';          // the character at position 5
    int shortEvery = 0;        // every Nth line has 12 characters (0: never)
    int longEvery = 0;         // every Nth line has 14 characters
    int garbageEvery = 0;      // every Nth line is preceded by garbage bytes
    int notNumberEvery = 0;    // every Nth line is 13 characters that are no number
    std::string text;          // when set: sent as it is (C escapes \r \n \t \\ \xHH) instead of a reading
    double pauseAt = 0;        // fall silent at T seconds ...
    double pauseFor = 0;       // ... for D seconds
    double awayAt = 0;         // close the line at T seconds (0: never) ...
    double awayFor = -1;       // ... and come back on a new one after D seconds (negative: end)
    bool dropWhenFull = false; // drop what a full line cannot take instead of waiting for room
    bool quiet = false;
};

// Parses the command line; on a mistake prints the problem and usage to stderr and returns nullopt.
std::optional<Options> ParseOptions(int argc, char** argv);

} // namespace vsim
