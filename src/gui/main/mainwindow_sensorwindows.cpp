// Commands that open the sensor windows: parameters, zero setting, the about-sensor card.
#include "gui/main/mainwindow.h"
#include "core/session/measurementsession.h"

#include "core/role/userrole.h"
#include "gui/main/appwindows.h"
#include "gui/sensors/aboutsensorwindow.h"
#include "gui/sensors/calibrzerowindow.h"
#include "gui/sensors/sensorparamswindow.h"
#include "gui/sensors/sensorslots.h"

namespace {

void bringUp(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

SSensorSlots TfrmMain::sensorSlots() {
    SSensorSlots access;
    access.sensorAt = [this](int slot) -> const SSensorInfo* { return m_session->slotSensor(slot); };
    // A running measurement converts its next reading with the new record.
    access.replace = [this](int slot, const SSensorInfo& record) -> CStatus {
        if (!ReplaceSlotSensor(slot, record))
            return SError{QStringLiteral("slot %1 holds no sensor").arg(slot)};
        return CStatus::ok();
    };
    access.words = this;
    access.liveReadings = &liveReadings();
    return access;
}

void TfrmMain::menu_SensorParamsClick() {
    // The item sits in the administration menu; its window edits the sensor files, so the role is
    // checked here as well, not only by the menu's visibility.
    if (CurrentUserRole() == Operator)
        return;
    if (TfrmSensorParams* window = appWindows().frmSensorParams)
        bringUp(window);
}

void TfrmMain::menu_SetSensorZeroClick() {
    if (TfrmCalibrZero* window = appWindows().frmCalibrZero) {
        window->Prepare();
        bringUp(window);
    }
}

void TfrmMain::menu_AboutSensorClick() {
    const SSensorInfo* sensor = CurrentSensor();
    if (!sensor)
        return;
    if (TfrmAboutSensor* window = appWindows().frmAboutSensor)
        window->ShowCard(*sensor);
}
