#pragma once

#include <QColor>
#include <QString>

#include <cstdint>

class CControlIndicUpg;
class TSoundAlert;

// The main window's display rules for one reading, applied to a slot's indicator.

// Torque of slot `slot`: above the rated value the alert is started for the slot and slot 0's
// torque digits turn red, otherwise the alert is stopped and slot 0's digits take the lit colour;
// then the torque is shown scaled to its unit prefix with `decimals` decimals (TorqueDecimals, one
// more with the extra-precision option). Returns whether it was an overload.
bool ShowTorqueReading(CControlIndicUpg& indicator, TSoundAlert* alert, int slot, float torque,
                       float ratedValue, int decimals, const QColor& litDigit);

// Power in the unit chosen from its size and the unit scale of CurrentUnits; returns the unit text
// for the label beside the power indicator ("мкВт" ... "МВт").
QString ShowPowerReading(CControlIndicUpg& indicator, float power, std::int32_t unitScale);
