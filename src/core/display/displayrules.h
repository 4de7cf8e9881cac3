#pragma once

#include "core/display/unitwords.h"

#include <QString>

#include <array>
#include <cstdint>

// What the main window does with a reading before an indicator shows it: torque scaled to a unit
// prefix chosen from the sensor's rated value, a fixed number of torque decimals, the overload
// test, the automatic power unit, and the automatic format of speed and power.
namespace display {

enum class TorquePrefix { None, Milli, Kilo };

// Milli below a rated value of 10, kilo from 10000, otherwise none.
TorquePrefix TorquePrefixFor(float ratedValue);

// The torque in the unit TorquePrefixFor chose: × 1000 for milli, × 0.001 for kilo.
float ScaleTorque(float torque, float ratedValue);

// Prefix followed by the newton word, e.g. "кН" (shown by the zero-setting window).
QString TorqueUnitText(float ratedValue, const SUnitWords& words = {});

// 4 minus the number of characters of the scaled rated value truncated toward zero; never below 0
// (a rated value too large for four places gets no decimals rather than a meaningless count).
int TorqueDecimals(float ratedValue);

// |torque| above the rated value; exactly the rated value is not an overload.
bool IsOverload(float torque, float ratedValue);

// "мкВт", "мВт", "Вт", "кВт", "МВт", or the interface language's words for them.
const std::array<QString, 5>& PowerUnitTable();

struct SPowerShown {
    float value = 0; // negative when the power was not greater than zero (the indicator shows the magnitude)
    int unitIndex = 0;
    QString unit() const { return PowerUnitTable()[static_cast<std::size_t>(unitIndex)]; }
};

// The power unit chosen from the magnitude and the unit scale of the measured quantity (0 milli,
// 1 base, 2 kilo). An index the table does not have (a unit scale outside 0..2 from a foreign
// sensor file) is kept inside the table.
SPowerShown PowerForDisplay(float power, std::int32_t unitScale);

// Speed and power text: magnitude with 4 significant digits and a decimal count that falls with
// size; from 10000 on, rounded to tens.
QString AutoFormat(float value);

// The dim digits behind a value of N places: one "0" for each place the text leaves free, then
// spaces so the lit digits show through, cut to N characters.
QString Pad(const QString& text, int places);

} // namespace display
