#pragma once

#include <QString>

#include "core/result.h"

// The four bench settings of the calibration window, kept in the program's registry key:
// ComPortL, ComPortR (integers), NolDatchika, DlinaRychaga (numbers as typed).
struct SCalibrationSettings {
    int comPortL = 1;
    int comPortR = 2;
    QString nolDatchika;  // Z
    QString dlinaRychaga; // L
};

enum class CalibrationSettingsSource { Registry, Defaults, CannotOpen };

struct SLoadedCalibrationSettings {
    CalibrationSettingsSource source = CalibrationSettingsSource::Defaults;
    SCalibrationSettings settings;
};

// The values from the key; each value the key lacks, and all of them when there is no key, takes
// its default: ports 1 and 2, Z 0 and L 1 written with the locale's decimal separator ("0,0",
// "1,0" under a comma locale). A key that is there but cannot be read gives CannotOpen and the
// default values.
SLoadedCalibrationSettings LoadCalibrationSettings();

// Writes the four values, creating the key when needed.
CStatus SaveCalibrationSettings(const SCalibrationSettings& settings);
