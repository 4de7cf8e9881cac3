/*
 * Joins type name, rated value and sensor ID; a rating of 0.5 keeps its decimal, 50 none.
 */
#include "core/calibration/calibrationkey.h"

#include "core/display/numberformat.h"

QString BuildCalibrationKey(const SSensorInfo& record) {
    const double rated = record.RatedValue;
    return record.typeName() + QLatin1Char('-') + FormatFixed(rated, 10, rated >= 1.0 ? 0 : 1) +
           QLatin1Char(' ') + QString::number(record.SensorID);
}
