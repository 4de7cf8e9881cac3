#pragma once

#include <QString>

#include <array>

// Titles of the chart's vertical axis. The quantity name and unit come from the sensor read last,
// so they are passed in rather than looked up here.
namespace Chart {

struct Units {
    QString quantityName;
    QString unitText;
    int unitScale = 0; // 0 milli, 1 base, 2 kilo
};

// Fixed power unit texts, indexed 0 to 4; the power display uses the same table.
inline const std::array<QString, 5> kPowerUnits = {QStringLiteral("мкВт"), QStringLiteral("мВт"),
                                                   QStringLiteral("Вт"), QStringLiteral("кВт"),
                                                   QStringLiteral("МВт")};

inline const QString kDefaultSpeedTitle = QStringLiteral("Частота вращения, об/мин");

QString TorqueAxisTitle(const Units& units);
// The entry one above the unit scale: milli-units of torque give milliwatts, and so on.
QString PowerAxisTitle(int unitScale);

} // namespace Chart
