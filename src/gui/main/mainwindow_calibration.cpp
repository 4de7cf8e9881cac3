// The calibration command.
#include "gui/main/mainwindow.h"

#include <QAction>

#include "core/role/userrole.h"
#include "gui/admin/calibrationwindow.h"

void TfrmMain::MICalibrationClick() {
    // The item is the administrators' and exists only while measurements run; the command checks
    // both itself rather than trusting the menu.
    if (CurrentUserRole() == Operator || !MICalibration->isEnabled())
        return;
    auto* window = new TFCalibration(
        liveReadings(), [this] { return CurrentSensor(); }, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    FCalibration = window;
    connect(window, &QObject::destroyed, this, [this, window] {
        if (FCalibration == window)
            FCalibration = nullptr;
    });
    window->open();
}
