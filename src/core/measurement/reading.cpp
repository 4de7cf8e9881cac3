/*
 * Turns a raw sensor item into physical values, spreads them over a slot's three chart series and
 * names those series.
 */
#include "core/measurement/reading.h"

#include "core/sensors/conversions.h"

SReading ConvertReading(const SReadItem& item, const SSensorInfo& sensor, bool negativePower) {
    SReading reading;
    reading.Time = item.Time;
    reading.RawTorque = item.RawTorque;
    reading.Speed = item.Speed;
    reading.Temperature = item.Temperature;
    reading.Torque = TorqueFromRaw(sensor, item.RawTorque, item.Temperature);
    // Power is computed from the converted torque, so the torque line must come first.
    reading.Power = static_cast<float>(PowerOf(reading.Speed, reading.Torque, negativePower));
    return reading;
}

void AppendReading(SExperimentData& data, int slot, const SReading& reading) {
    // A slot outside 0 to 3 is ignored, since it would index a series that is not the slot's own.
    if (slot < 0 || slot >= 4)
        return;
    data.series[static_cast<std::size_t>(ChartSeries::kTorque + slot)].append(reading.Time, reading.Torque);
    data.series[static_cast<std::size_t>(ChartSeries::kPower + slot)].append(reading.Time, reading.Power);
    data.series[static_cast<std::size_t>(ChartSeries::kSpeed + slot)].append(reading.Time, reading.Speed);
}

// Slots count from 0 but titles from 1: series kPower + 1 gives "Мощность 2".
QString DesignSeriesTitle(int series) {
    if (series >= ChartSeries::kTorque && series < ChartSeries::kPower)
        return QStringLiteral("Крутящий момент %1").arg(series - ChartSeries::kTorque + 1);
    if (series >= ChartSeries::kPower && series < ChartSeries::kSpeed)
        return QStringLiteral("Мощность %1").arg(series - ChartSeries::kPower + 1);
    if (series >= ChartSeries::kSpeed && series < ChartSeries::kMarker)
        return QStringLiteral("Частота %1").arg(series - ChartSeries::kSpeed + 1);
    // Reached by kMarker and above, and by numbers below kTorque.
    return QStringLiteral("MSeries");
}
