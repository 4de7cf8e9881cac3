/*
 * Hands every caller the same process-wide flag, which starts false.
 */
#include "core/calibration/calibrationrunning.h"

std::atomic<bool>& CalibrationRunning() {
    static std::atomic<bool> running{false};
    return running;
}
