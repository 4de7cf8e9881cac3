#pragma once

#include "core/sensors/sensorinfo.h"

#include <QString>

#include <cstdint>
#include <optional>

// The one check of a sensor record's fields before it is written, shared by the sensor parameters
// dialog and `momentrix-cli sensor write`: every number finite and in its documented range
// (docs/formats.md, "Sensor record"). A record that fails is not written; the fault names the
// field so that each caller can say which of its own controls or options holds it.

enum class SSensorField {
    SensorID,
    RatedValue,
    AdcFullScale,
    MaxSpeed,
    AccuracyClass,
    Coefficient,
    FactoryCoefficient,
    FactoryZero,
    ZeroOffset,
    TempCoefGain,
    TempCoefZero,
    AuxTemperature,
    RefTemperature,
    ToothCount,
    SpeedMeasureTime,
    UnitScale,
};

enum class FieldRule {
    Integer,  // a whole number from least to most
    Positive, // a finite number above 0
    Finite,   // any finite number
};

struct SSensorFieldFault {
    SSensorField field;
    FieldRule rule;
    std::int64_t least = 0;
    std::int64_t most = 0;
};

// The record's own name of the field, e.g. "AdcFullScale".
const char* SensorFieldName(SSensorField field);

// The first field that breaks its rule, in the record's order; nullopt when every one is sound.
std::optional<SSensorFieldFault> CheckSensorRecord(const SSensorInfo& record);
// The same for one field.
std::optional<SSensorFieldFault> CheckSensorField(const SSensorInfo& record, SSensorField field);

// "must be a whole number from 1 to 2147483647", "must be a finite number above 0", ...
QString FieldRuleText(const SSensorFieldFault& fault);
// The same in the interface's language (section "Messages" of the language file).
QString LocalizedFieldRuleText(const SSensorFieldFault& fault);
