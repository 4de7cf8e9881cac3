#pragma once

#include "core/datafile/experiment.h"

#include <QByteArray>

// Hand-made pieces shared by the data-file tests.

// The default sensor record as the sensor store creates it, written out field by field here so the
// tests do not depend on the sensor store.
inline SSensorInfo DefaultSensorRecord() {
    SSensorInfo s;
    s.RatedValue = 1000.0f;
    s.AdcFullScale = 3837;
    s.setTypeName(QStringLiteral("Unknown"));
    s.AccuracyClass = 0.1f;
    s.Coefficient = 1000.0f / 3837u;
    s.FactoryCoefficient = s.Coefficient;
    s.TempCoefGain = 0.00044f;
    s.AuxTemperature = 20.0f;
    s.RefTemperature = 20.0f;
    s.ToothCount = 1;
    s.SpeedMeasureTime = 2.0f;
    return s;
}

inline SSensorInfo SampleSensorRecord() {
    SSensorInfo s = DefaultSensorRecord();
    s.SensorID = 2412;
    s.RatedValue = 2500.0f;
    s.setTypeName(QStringLiteral("РВ31"));
    s.setTitle(QStringLiteral("Датчик крутящего момента"));
    s.setQuantityName(QStringLiteral("Крутящий момент"));
    s.setUnitText(QStringLiteral("Нм"));
    s.UnitScale = 1;
    return s;
}

// An experiment with points in the three series of slot 0 and in a few others.
inline SExperimentData SampleExperiment(std::size_t points = 5) {
    SExperimentData data;
    data.header.StartTime = 46374.5859375; // 18.12.2026 14:03:45
    data.header.SampleInterval = 0.0f;
    data.sensor = SampleSensorRecord();
    const char* titles[] = {"Крутящий момент 1",
                            "Крутящий момент 2",
                            "Крутящий момент 3",
                            "Крутящий момент 4",
                            "Мощность 1",
                            "Мощность 2",
                            "Мощность 3",
                            "Мощность 4",
                            "Частота 1",
                            "Частота 2",
                            "Частота 3",
                            "Частота 4",
                            "Маркер"};
    for (int i = 0; i < ChartSeries::kCount; ++i)
        data.series[i].title = QString::fromUtf8(titles[i]);
    for (std::size_t j = 0; j < points; ++j) {
        const double t = 0.1 * static_cast<double>(j);
        data.series[ChartSeries::kTorque].append(t, 12.5 + 0.3 * j);
        data.series[ChartSeries::kPower].append(t, 196.3 * j);
        data.series[ChartSeries::kSpeed].append(t, 150.0 - j);
    }
    data.series[ChartSeries::kTorque + 2].append(0.25, -1.0 / 3.0);
    return data;
}
