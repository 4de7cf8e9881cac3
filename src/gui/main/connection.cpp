// Connecting the sensor through the session (its port, the ID wait, the look-up) and adapting the
// window to the sensor found; what the window shows when the session reports the ports lost.
#include "gui/main/mainwindow.h"

#include <optional>

#include <QAction>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include "core/display/displayrules.h"
#include "core/language/interfacewords.h"
#include "core/language/language.h"
#include "core/measurement/sensorwait.h"
#include "core/session/measurementsession.h"
#include "core/platform/trace.h"
#include "core/sensors/conversions.h"
#include "core/sensors/sensorparams.h"
#include "core/settings/settings.h"
#include "gui/common/application.h"
#include "gui/common/messagebox.h"
#include "gui/sensors/controlindic.h"
#include "gui/sensors/soundalert.h"

bool TfrmMain::ConnectSensors() {
    // Slot 0's port; the session opens it with itself as the library's target.
    if (!m_session->connectSensors({GetSlotPort(0), 0, 0, 0})) {
        ShowMessage(
            this,
            LookupMessage(QStringLiteral("msg_OpenPortError"), QStringLiteral("Ошибка открытия порта")) +
                QStringLiteral("!"),
            LookupMessage(QStringLiteral("msg_Error"), QStringLiteral("Ошибка")), QMessageBox::Critical);
        return false;
    }
    // The session polls the ID on a timer; the window serves its events meanwhile.
    Gauge_WaitID->setRange(0, static_cast<int>(kSensorIdTimeoutMs));
    Gauge_WaitID->setValue(0);
    Timer_WaitID->start();
    Panel_WaitID->show();
    menu_Start->setEnabled(false);
    btn_Start->setEnabled(false);
    QEventLoop wait;
    std::optional<CMeasurementSession::SConnectOutcome> outcome;
    const QMetaObject::Connection finished = connect(m_session, &CMeasurementSession::connectFinished, &wait,
                                                     [&](const CMeasurementSession::SConnectOutcome& result) {
                                                         outcome = result;
                                                         wait.quit();
                                                     });
    if (m_session->connecting())
        wait.exec();
    disconnect(finished);
    menu_Start->setEnabled(true);
    btn_Start->setEnabled(true);
    Timer_WaitID->stop();
    Panel_WaitID->hide();
    if (m_closed || !outcome || outcome->end == CMeasurementSession::ConnectEnd::Cancelled)
        return false; // the window was closed during the wait: nobody reads a message

    for (int slot = 0; slot < kSlotCount; ++slot) {
        const CMeasurementSession::SSlotConnect& result = outcome->perSlot[static_cast<std::size_t>(slot)];
        if (result.state == CMeasurementSession::SlotState::Identified)
            AdaptToSensor(*m_session->slotSensor(slot));
        else if (result.state == CMeasurementSession::SlotState::Unknown)
            ShowMessage(this,
                        LookupMessage(QStringLiteral("msg_UnknownParams"),
                                      QStringLiteral("Неизвестные параметры датчика")) +
                            QStringLiteral(" [ID=") + QString::number(result.sensorId) + QStringLiteral("]"),
                        ApplicationTitle(), QMessageBox::NoIcon);
    }
    ShowSensorIDs();

    if (outcome->end != CMeasurementSession::ConnectEnd::Connected || !CurrentSensor()) {
        ShowMessage(
            this, LookupMessage(QStringLiteral("msg_NotResponse"), QStringLiteral("Нет ответа от датчика")),
            LookupMessage(QStringLiteral("msg_Error"), QStringLiteral("Ошибка")), QMessageBox::Critical);
        return false;
    }

    const SSensorInfo& sensor = *CurrentSensor();
    TorqueDecimals = static_cast<std::uint8_t>(display::TorqueDecimals(sensor.RatedValue));
    const QString model = ModelText(sensor);
    Label_Model->setText(model);
    WriteDefaultSensor(model); // a failure is logged; nothing here depends on it
    return true;
}

void TfrmMain::AdaptToSensor(const SSensorInfo& sensor) {
    const bool speed = sensor.NonRotating == 0;
    // The panels hold the captions and unit labels of speed and power with their values.
    for (QWidget* control : {static_cast<QWidget*>(Panel_Freq), static_cast<QWidget*>(Panel_Power),
                             static_cast<QWidget*>(RB_VisibleFreq), static_cast<QWidget*>(RB_VisiblePower)})
        control->setVisible(speed);
    // Factory texts in the interface language; a record's own texts as they are stored.
    LSensorTitle->setText(ShownSensorText(sensor.title()));
    Title_Moment->setText(ShownSensorText(sensor.quantityName()));
    RB_VisibleMoment->setText(ShownSensorText(sensor.quantityName()));
    LabelMomentAmount->setText(ShownSensorText(sensor.unitText()));
}

void TfrmMain::ShowSensorIDs() {
    QString text = QStringLiteral("ID  : ");
    const SSensorInfo* sensor = CurrentSensor();
    const QString part = CurrentInterfaceWords().slotLetter + QStringLiteral("1-") + (sensor ? QString::number(sensor->SensorID) : NoFilterText);
    text += QStringLiteral(" ") + part;
    if (sensor && SlotIndicators[0])
        SlotIndicators[0]->ShowNumber(sensor->SensorID);
    SetStatusText(1, text);
}

void TfrmMain::ShowPortsLost(bool wasMeasuring) {
    // The session closed every port, released the records and let the readers go; the window shows
    // the lost link as it does for a silent sensor.
    if (wasMeasuring) {
        if (SoundAlert)
            SoundAlert->Reset();
        for (CControlIndicUpg* indicator : SlotIndicators)
            if (indicator)
                indicator->Clear();
        title_ConnectError->show();
        if (SlotIndicators[0])
            SlotIndicators[0]->ShowError(true);
    }
    // The calibration window reads slot 0's record, which is gone now; the item goes off even when
    // the lost ports came before the measurement's reader had begun.
    MICalibration->setEnabled(false);
    SetMeasuringControls(false);
    Panel_Indicator->hide();
}
