#pragma once

#include "core/datafile/experiment.h"

#include <cstddef>

// The samples of a recorded speed series that show the shaft turning (a zero is a sample before the
// first tooth or a stopped shaft), and their mean.
struct SMovingSpeed {
    int samples = 0;
    double mean = 0; // 0 when no sample moves
};

inline SMovingSpeed MovingSpeedOf(const CSeriesData& speed) {
    double sum = 0;
    SMovingSpeed moving;
    for (std::size_t i = 0; i < speed.count(); ++i)
        if (speed.y(i) != 0) {
            sum += speed.y(i);
            ++moving.samples;
        }
    if (moving.samples > 0)
        moving.mean = sum / moving.samples;
    return moving;
}
