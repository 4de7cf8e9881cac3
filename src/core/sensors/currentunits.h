#pragma once

#include <QString>

#include <cstdint>

// Name and unit of the quantity the sensor read last measures. One instance for the whole process:
// the chart's axis titles and the power display read it, sensor reads and the data-file reader
// write it. Used on the user-interface thread only.
struct SCurrentUnits {
    QString QuantityName;
    QString UnitText;
    std::int32_t UnitScale = 0; // 0 milli, 1 base, 2 kilo
};

SCurrentUnits& CurrentUnits();
