#pragma once

#include <atomic>

// True from a successful start of a calibration until its stop. Written by the calibration window
// on the user-interface thread; the voltmeter readers read it to decide whether a reading is passed
// on, and the window checks it again when a reading arrives.
std::atomic<bool>& CalibrationRunning();
