/*
 * Applies one torque or power reading to an indicator: overload is judged on the unscaled torque
 * and drives colour and alert before the scaled number is shown, while the power path returns its
 * unit text to the caller.
 */
#include "gui/sensors/readingdisplay.h"

#include "core/display/displayrules.h"
#include "gui/sensors/controlindic.h"
#include "gui/sensors/soundalert.h"

bool ShowTorqueReading(CControlIndicUpg& indicator, TSoundAlert* alert, int slot, float torque,
                       float ratedValue, int decimals, const QColor& litDigit) {
    const bool overload = display::IsOverload(torque, ratedValue);
    if (slot == 0)
        indicator.SetTorqueColour(overload ? QColor(Qt::red) : litDigit);
    // Without an alert object only the sound is skipped; the overload still reaches the return
    // value.
    if (alert) {
        if (overload)
            alert->StartAlert(slot);
        else
            alert->StopAlert(slot);
    }
    indicator.SetTorque(display::ScaleTorque(torque, ratedValue), decimals);
    return overload;
}

QString ShowPowerReading(CControlIndicUpg& indicator, float power, std::int32_t unitScale) {
    const display::SPowerShown shown = display::PowerForDisplay(power, unitScale);
    indicator.SetPower(shown.value);
    return shown.unit();
}
