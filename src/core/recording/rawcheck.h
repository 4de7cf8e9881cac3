#pragma once

#include "core/result.h"
#include "senslink/senslink.h"

#include <span>

// Whether a raw recording can be calculated: its samples were taken at the sensor's rate (the
// interval within a few per cent of 1/5236 s) and every raw torque value is a code the sensor can
// send (a finite number within the range of its 16-bit codes). A recording from a file made
// elsewhere, or damaged, would otherwise give infinite times and values that are no numbers in the
// text file and the data file. The error names the first fault found.
CStatus CheckRawRecording(std::span<const SRawSample> samples, double sampleInterval);
