#pragma once

#include "core/result.h"
#include "core/sensors/sensorinfo.h"

#include <QString>

#include <cstdint>

// Physical values from what the sensor-link library reports, using the record of the sensor slot.
// They keep no state; the caller passes the slot's record and the options in force.

// Torque (or force) in the record's base unit from a raw reading, with zero offset and, when the
// record has it on, temperature compensation. Products in extended precision, result in single.
float TorqueFromRaw(const SSensorInfo& record, float raw, float temperature);

// Power from speed (rpm) and torque: torque × speed × 2π/60, the magnitude unless negative power
// is allowed. Callers store it in single precision.
double PowerOf(float speed, float torque, bool negativePower);

// Rotation speed in rpm from the period of one revolution in seconds; 0 for periods of 0.00001 s
// and below, negative or not a number.
float SpeedFromPeriod(float period);

// Pulses per revolution of a slot's speed channel; 1 when the slot has no sensor.
std::int32_t ToothCountOf(const SSensorInfo* record);

// The short on-screen name of a sensor: type and range, "РВ31-2,5K", or "Неизвестен" without an ID.
QString ModelText(const SSensorInfo& record);

// Publishes the connected sensor's model as the registry value "DefaultSensor" for other programs.
// Nothing in this program reads it back, so a failure is logged and returned, never raised.
CStatus WriteDefaultSensor(const QString& model);
