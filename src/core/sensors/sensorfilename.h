#pragma once

#include "core/sensors/sensorinfo.h"

#include <QString>

// "<TypeName>-<rated value> <SensorID>", e.g. "РВ31-2500 2412": the name of a sensor's file (with
// ".p") and its calibration name. The rated value has no decimals from 1 on and one below, with the
// locale's decimal separator.
//
// The type name comes from files and from the user, so the result is made safe to use as a file
// name in the program directory: path separators, "..", control characters and characters Windows
// reserves (<>:"|?*) become "_". Ordinary names are unchanged.
QString SensorFileName(const SSensorInfo& record);

// The name's characters with anything that could leave the folder or is not allowed in a file
// name replaced; exposed for the tests of hostile names.
QString SafeFileNameComponent(const QString& name);
