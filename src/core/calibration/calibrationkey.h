#pragma once

#include <QString>

#include "core/sensors/sensorinfo.h"

// The sensor's calibration name, its key in the calibration table: "<TypeName>-<rated value>
// <SensorID>", the rated value with no decimals from 1 on and one below, with the locale's decimal
// separator (the same text as a sensor file's name, but as typed: it never becomes a path).
QString BuildCalibrationKey(const SSensorInfo& record);
