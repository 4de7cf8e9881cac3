#pragma once

#include "core/datafile/experiment.h"
#include "core/sensors/sensorinfo.h"
#include "senslink/senslink.h"

// One averaged reading in physical values, as the measurement thread shows and plots it.
struct SReading {
    double Time = 0; // seconds since the start tick
    float RawTorque = 0;
    float Speed = 0;         // rpm
    float Temperature = -50; // degrees Celsius; exactly -50 = no probe
    float Torque = 0;        // in the record's unit
    float Power = 0;         // W

    bool hasTemperature() const { return Temperature == Temperature && Temperature != -50.0f; }
};

// Raw torque through the sensor's coefficient, zero and temperature compensation; power from
// speed and torque, kept in single precision.
SReading ConvertReading(const SReadItem& item, const SSensorInfo& sensor, bool negativePower);

// Appends the reading to the slot's torque, power and speed series (X = its time).
void AppendReading(SExperimentData& data, int slot, const SReading& reading);

// The chart's series titles before the slot titles replace those of series 0 to 3.
QString DesignSeriesTitle(int series);
