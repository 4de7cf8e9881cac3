#pragma once

#include <string>

#include "options.h"

namespace vsim {

// What the voltmeter sends for its nth line (n from 1) at t seconds: a reading of 13 characters
// with its ending, or one of the faults the options ask for.
std::string LineAt(const Options& options, long n, double t);

// The value of the waveform at t seconds.
double ValueAt(const Options& options, double t);

// The 13 characters of a reading: sign, four digits, the point, seven digits.
std::string ReadingText(double value, char point);

} // namespace vsim
