/*
 * Defines the sensor logging category, with levels below warning off by default.
 */
#include "core/sensors/sensorlog.h"

Q_LOGGING_CATEGORY(lcSensors, "momentrix.sensors", QtWarningMsg)
