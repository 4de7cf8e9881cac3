#pragma once

#include <QString>

#include <array>

// Titles of the chart's vertical axis. The quantity name and unit come from the sensor read last,
// so they are passed in rather than looked up here.
namespace Chart {

struct SUnits {
    QString quantityName;
    QString unitText;
    int unitScale = 0; // 0 milli, 1 base, 2 kilo
};

inline const QString kDefaultSpeedTitle = QStringLiteral("Частота вращения, об/мин");

// Quantity and unit, factory texts in the interface language.
QString TorqueAxisTitle(const SUnits& units);
// "Мощность" and the power unit (the power display's table) one above the unit scale: milli-units of torque
// give milliwatts, and so on.
QString PowerAxisTitle(int unitScale);

// The title a series has by design, before a language or a data file names it: "Крутящий момент 1"
// .. "Частота 4", "MSeries" for the marker series; empty out of range.
QString DesignSeriesTitle(int series);

} // namespace Chart
