// Connecting the sensor: opening the port, waiting for its ID, looking the ID up and adapting the
// window to the sensor found; closing everything when the library reports the ports lost.
#include "gui/main/mainwindow.h"

#include <algorithm>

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
#include "core/platform/tickcount.h"
#include "core/platform/trace.h"
#include "core/sensors/conversions.h"
#include "core/sensors/sensorparams.h"
#include "core/settings/settings.h"
#include "gui/common/application.h"
#include "gui/common/messagebox.h"
#include "gui/sensors/controlindic.h"
#include "gui/sensors/soundalert.h"

namespace {

constexpr std::uint32_t kIdWaitMs = kSensorIdTimeoutMs;
// The ID is asked for this often while the window goes on processing its events. The library
// answers from memory, so a short interval costs nothing and keeps the wait close to 8000 ms.
constexpr int kIdPollMs = 20;

void ClosePortOf(std::int32_t& handle) {
    _ClosePort(handle);
    handle = -1;
    Trace(QStringLiteral("Убит поток - не найден id"));
}

} // namespace

bool TfrmMain::ConnectSensors() {
    PortHandles[0] = _OpenPort(GetSlotPort(0), this);
    if (PortHandles[0] == -1) {
        ShowMessage(
            this,
            LookupMessage(QStringLiteral("msg_OpenPortError"), QStringLiteral("Ошибка открытия порта")) +
                QStringLiteral("!"),
            LookupMessage(QStringLiteral("msg_Error"), QStringLiteral("Ошибка")), QMessageBox::Critical);
        return false;
    }

    std::array<std::int32_t, kSlotCount> ids{};
    WaitSensorIDs(ids);
    if (m_closed) {
        // The window was closed during the wait: the program is ending, nobody reads a message.
        for (std::int32_t& handle : PortHandles) {
            _ClosePort(handle);
            handle = -1;
        }
        return false;
    }

    const auto params = std::make_unique<CSensorParams>(static_cast<const SUnitWords&>(*this));
    for (auto& sensor : SlotSensors)
        sensor.reset();

    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (ids[slot] <= 0) {
            ClosePortOf(PortHandles[slot]);
            continue;
        }
        SSensorInfo record;
        if (params->Lookup(ids[slot], record)) {
            AdaptToSensor(record);
            SlotSensors[slot] = std::make_unique<SSensorInfo>(record);
        } else {
            ShowMessage(this,
                        LookupMessage(QStringLiteral("msg_UnknownParams"),
                                      QStringLiteral("Неизвестные параметры датчика")) +
                            QStringLiteral(" [ID=") + QString::number(ids[slot]) + QStringLiteral("]"),
                        ApplicationTitle(), QMessageBox::NoIcon);
            ClosePortOf(PortHandles[slot]);
        }
    }
    ShowSensorIDs();

    int open = 0;
    for (const std::int32_t handle : PortHandles)
        open += handle >= 0 ? 1 : 0;
    if (open == 0) {
        ShowMessage(
            this, LookupMessage(QStringLiteral("msg_NotResponse"), QStringLiteral("Нет ответа от датчика")),
            LookupMessage(QStringLiteral("msg_Error"), QStringLiteral("Ошибка")), QMessageBox::Critical);
        return false;
    }

    const SSensorInfo& sensor = *SlotSensors[0];
    TorqueDecimals = static_cast<std::uint8_t>(display::TorqueDecimals(sensor.RatedValue));
    const QString model = ModelText(sensor);
    Label_Model->setText(model);
    WriteDefaultSensor(model); // a failure is logged; nothing here depends on it
    return true;
}

void TfrmMain::WaitSensorIDs(std::array<std::int32_t, kSlotCount>& ids) {
    Gauge_WaitID->setRange(0, static_cast<int>(kIdWaitMs));
    Gauge_WaitID->setValue(0);
    Timer_WaitID->start();
    Panel_WaitID->show();

    int pending = 0;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        ids[slot] = -1;
        if (PortHandles[slot] >= 0) {
            ids[slot] = 0;
            ++pending;
        }
    }

    // The wait of the command line's recorder, pumping the window's event loop between two polls:
    // the window stays responsive and the thread sleeps instead of spinning.
    m_connecting = true;
    menu_Start->setEnabled(false);
    btn_Start->setEnabled(false);
    if (pending > 0 && PortHandles[0] >= 0) {
        const auto pump = [] {
            QEventLoop loop;
            QTimer::singleShot(kIdPollMs, &loop, &QEventLoop::quit);
            loop.exec();
        };
        // A window closed meanwhile waits for nothing more.
        ids[0] = WaitForSensorId(PortHandles[0], kIdWaitMs, pump, [this] { return m_closed; });
    }
    m_connecting = false;
    menu_Start->setEnabled(true);
    btn_Start->setEnabled(true);

    Timer_WaitID->stop();
    Panel_WaitID->hide();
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
    const SSensorInfo* sensor = SlotSensors[0].get();
    const QString part = CurrentInterfaceWords().slotLetter + QStringLiteral("1-") +
                         (sensor ? QString::number(sensor->SensorID) : NoFilterText);
    text += QStringLiteral(" ") + part;
    if (sensor && SlotIndicators[0])
        SlotIndicators[0]->ShowNumber(sensor->SensorID);
    SetStatusText(1, text);
}

void TfrmMain::OnPortLost(std::int32_t handle, std::int32_t) {
    // A late message about a port of an earlier connection must not end the current one.
    if (handle >= 0 && std::find(PortHandles.begin(), PortHandles.end(), handle) == PortHandles.end())
        return;
    const bool wasMeasuring = Measuring.load();
    if (wasMeasuring && handle >= 0 && ReadReconnect()) {
        // The experiment goes on: only the lost port's slot waits for its sensor to come back.
        for (int slot = 0; slot < kSlotCount; ++slot)
            if (PortHandles[slot] == handle)
                LinkFailed(slot);
        return;
    }
    for (int slot = 0; slot < kSlotCount; ++slot) {
        _ClosePort(PortHandles[slot]);
        if (PortHandles[slot] >= 0) {
            PortHandles[slot] = -1;
            SlotSensors[slot].reset();
        }
    }
    // A lost port ends its measurement: the threads are let go here, so the next start never finds
    // one still reading, and the window shows the lost link as it does for a silent sensor.
    RetireViewThreads(false);
    if (wasMeasuring) {
        setMeasuring(false);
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
    // the lost ports came before the measurement thread had begun.
    MICalibration->setEnabled(false);
    SetMeasuringControls(false);
    Panel_Indicator->hide();
}
