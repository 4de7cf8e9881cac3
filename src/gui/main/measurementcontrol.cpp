// Starting and stopping measurements, and the control panel's averaging, filter and resolution
// controls with the library configuration they cause.
#include "gui/main/mainwindow.h"

#include "core/theme/currentcolors.h"
#include "gui/chart/chartsetup.h"

#include <cmath>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QToolButton>

#include "core/language/language.h"
#include "core/measurement/linksetup.h"
#include "core/platform/applocale.h"
#include "core/platform/oledate.h"
#include "core/platform/tickcount.h"
#include "core/platform/trace.h"
#include "core/settings/optionlists.h"
#include "core/settings/settings.h"
#include "core/settings/settingswriteerror.h"
#include "core/version/programversion.h"
#include "gui/common/application.h"
#include "gui/chart/controlchart.h"
#include "gui/common/messagebox.h"
#include "core/session/experiment.h"
#include "core/session/measurementsession.h"
#include "gui/sensors/controlindic.h"
#include "gui/sensors/soundalert.h"

void TfrmMain::menu_StartClick() {
    // F5 reaches here even while the ID wait runs its own event loop.
    if (m_session->connecting() || m_session->measuring() || m_fileWork)
        return;
    // A new start clears the chart: the readings of a stopped experiment that was never saved go.
    if (!ConfirmDiscardUnsaved())
        return;
    StartMeasurement();
}

void TfrmMain::menu_StopClick() {
    StopMeasurement(true);
}

// Runs in a fixed order: the display is reset, the sensors are connected, the experiment is begun
// and only then the session is started. It has two early exits. A failed connection closes the
// link again, and a failed session start takes the controls back through ShowMeasurementStopped.
void TfrmMain::StartMeasurement() {
    title_ConnectError->hide();
    if (SlotIndicators[0])
        SlotIndicators[0]->ShowError(false);
    // Every indicator goes idle first; after the connection only the slots that hold a handle are
    // made active again, so a slot used last time but absent now does not stay lit.
    SetIndicatorsIdle();
    Panel_Indicator->show();
    for (CControlIndicUpg* indicator : SlotIndicators)
        if (indicator)
            indicator->ShowShadows(true);
    if (ChartControl)
        ChartControl->Reset();
    SetTitle(AppTitle);

    // A failure returns before ResetToNewFile and the experiment's begin, so no new experiment is
    // opened for a link that never came up.
    if (!ConnectSensors()) {
        Panel_Indicator->hide();
        SetStatusText(1, QString());
        CloseLink();
        return;
    }

    ResetToNewFile();
    for (int slot = 0; slot < kSlotCount; ++slot) {
        // A negative handle marks a slot that does not measure; 0 counts as a valid handle, hence
        // the comparison with >= 0.
        if (m_session->slotHandle(slot) >= 0) {
            SetIndicatorActive(slot);
            ColourSeriesOfSlot(Chart1, slot, CurrentColors());
        }
    }
    for (CControlIndicUpg* indicator : SlotIndicators)
        if (indicator)
            indicator->ShowShadows(true);
    if (ChartControl)
        ChartControl->ShowLeftAxis();

    menu_SaveAsText->setEnabled(true);
    btn_SaveAs->setEnabled(true);
    menu_SaveFile->setEnabled(true);
    btn_Save->setEnabled(true);
    btn_StartRecord->setEnabled(true);
    Panel_Indicator->show();
    SetMeasuringControls(true);
    ShowSensorIDs();

    // The experiment begins with the records of the slots that measure, before the measurement
    // publishes its start (its journal is headed by it).
    std::array<const SSensorInfo*, kSlotCount> measured{};
    // The array is indexed by slot and keeps a null for each one that does not measure. With
    // handles only in slots 0 and 2, entries 0 and 2 point to records and the rest are null.
    for (int slot = 0; slot < kSlotCount; ++slot)
        measured[static_cast<std::size_t>(slot)] =
            m_session->slotHandle(slot) >= 0 ? m_session->slotSensor(slot) : nullptr;
    m_experiment->begin(OleNow(), measured);
    // Takes the time back from the experiment instead of reading the clock again, so the panel
    // shows the very start time the experiment holds.
    ShowStartTime(m_experiment->startTime());

    // The session sets up every slot's link (filter, averaging, speed period, start tick) as the
    // command line's recorder does, and starts the readers.
    title_ConnectError->hide();
    // The controls were already switched to measuring above, so a refused start has to switch them
    // back. The calibration command is enabled only past this point.
    if (!m_session->start(LinkOptionsFrom(ProgramOptions()))) {
        ShowMeasurementStopped();
        return;
    }
    MICalibration->setEnabled(true);
}

// Returns false only when the user declines to stop, and callers such as btn_ViewDataClick then
// give up their own action. With no measurement running it asks nothing and returns true; with ask
// false it stops without a question.
bool TfrmMain::StopMeasurement(bool ask) {
    if (m_session->measuring()) {
        if (ask) {
            const auto answer = ShowMessage(
                this, LookupMessage(QStringLiteral("msg_Stop"), QStringLiteral("Остановить измерения?")),
                LookupMessage(QStringLiteral("msg_Warning"), QStringLiteral("Предупреждение")),
                QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel);
            // Any answer other than OK counts as a refusal and leaves the measurement untouched.
            if (answer != QMessageBox::Ok)
                return false;
        }
        // The readers end on their own: closing the ports wakes their library call, and no stop
        // waits for them.
        m_session->stop();
        if (SoundAlert)
            SoundAlert->Reset();
        for (CControlIndicUpg* indicator : SlotIndicators)
            if (indicator)
                indicator->Clear();
        SetMeasuringControls(false);
    }
    // Outside the condition on purpose of state: the calibration command ends up disabled even if
    // nothing was measuring.
    MICalibration->setEnabled(false);
    return true;
}

// The display half of a stop: it never calls the session. It serves the cases where the session
// itself reports that measuring is over or did not begin, namely a refused start and a link
// failure without reconnection.
void TfrmMain::ShowMeasurementStopped() {
    if (SoundAlert)
        SoundAlert->Reset();
    for (CControlIndicUpg* indicator : SlotIndicators)
        if (indicator)
            indicator->Clear();
    SetMeasuringControls(false);
    MICalibration->setEnabled(false);
}

// Leaves the indicators and controls alone; a caller that needs them changed does so itself, as
// StartMeasurement hides the panel before calling this.
void TfrmMain::CloseLink() {
    m_session->closeLink();
    if (SoundAlert)
        SoundAlert->Reset();
}

// Takes no value of its own but reads the program options afresh, so a caller must store the new
// period there first. Called before the store, it would send the old one.
void TfrmMain::ApplyAveraging() {
    m_session->applyAveraging(LinkOptionsFrom(ProgramOptions()));
}

// The same rule as for ApplyAveraging: TypeFilter has to be stored before the call.
void TfrmMain::ApplyFilter() {
    m_session->applyFilter(LinkOptionsFrom(ProgramOptions()));
}

// Connects the session's signals to the window. It must run once per session object: Qt keeps
// duplicate connections, so a second call would plot each reading twice and pass each recording
// message on twice.
void TfrmMain::followSession() {
    // The point is added before FollowChart runs, so the chart follows data that already include
    // this reading. Passing the window as context ends the connection when the window is
    // destroyed.
    connect(m_session, &CMeasurementSession::readingArrived, this, [this](const SLiveReading& reading) {
        ShowReading(reading);
        AddPoints(reading.slot, reading.time, reading.torque, reading.power, reading.speed);
        FollowChart();
    });
    // The last moment to read the ports' statistics.
    connect(m_session, &CMeasurementSession::linkClosing, this, &TfrmMain::AppendLongRunRecords,
            Qt::DirectConnection);
    connect(m_session, &CMeasurementSession::measurementEnded, this, [this](int) {
        if (SoundAlert)
            SoundAlert->Reset();
        ShowMeasurementEnded();
    });
    connect(m_session, &CMeasurementSession::linkFailed, this,
            [this](int slot, CMeasurementSession::LinkLoss, bool reconnecting) {
                // While the session reconnects, the controls and the experiment stay as they are.
                // Otherwise the window goes to its stopped state first, and the failure is shown
                // after the indicators have been cleared.
                if (reconnecting) {
                    // The experiment goes on; the slot's line breaks where its readings resume.
                    m_experiment->breakSlotLines(slot);
                } else {
                    ShowMeasurementStopped();
                }
                ShowLinkFailure(slot);
            });
    connect(m_session, &CMeasurementSession::slotResumed, this, [this](int slot) {
        title_ConnectError->hide();
        // The slot number is checked before it indexes the array; a number out of range still
        // hides the connection error above.
        if (slot >= 0 && slot < kSlotCount && SlotIndicators[slot])
            SlotIndicators[slot]->ShowError(false);
    });
    connect(m_session, &CMeasurementSession::portsLost, this, &TfrmMain::ShowPortsLost);
    connect(m_session, &CMeasurementSession::readerFailed, this, [this](int) {
        ShowMessage(this,
                    LookupMessage(QStringLiteral("msg_ThreadException"),
                                  QStringLiteral("Программное прерывание в потоке ViewThread")),
                    windowTitle(), QMessageBox::Critical);
    });
    connect(m_session, &CMeasurementSession::libraryMessage, this,
            [this](std::uint32_t message, std::int32_t w, std::int32_t l) {
                // The two numbers mean different things per message: a handle and a recorded count
                // for completion, a position first for progress. Messages of other kinds are
                // ignored here.
                if (message == UM_RECORDDONE)
                    OnRecordDone(w, l);
                else if (message == UM_RECORDPROGRESS)
                    OnRecordProgress(w, l);
                else if (message == SENSLINK_MSG_PORT_EVENT)
                    OnPortEvent(w, l);
            });
}

void TfrmMain::OptionsAccepted(float periodTemp, float periodMoment, std::int32_t filterCode, bool soundOn,
                               bool addTochnost) {
    // A reference to the shared options, not a copy: each value is stored before the Apply call
    // that reads it back. Moving ApplyAveraging or ApplyFilter above its assignment would
    // configure the link with the previous value.
    SProgramOptions& options = ProgramOptions();
    options.PeriodTemp = periodTemp;
    options.PeriodMomentSec = periodMoment;
    ApplyAveraging();
    ComboBoxPeriodMoment->setCurrentIndex(PeriodToIndex(periodMoment));
    options.TypeFilter = filterCode;
    ApplyFilter();
    ShowFilterInForce();
    if (SoundAlert)
        SoundAlert->SetEnabled(soundOn);
    // The dialog has set NegativePower already; a running measurement converts with it from its
    // next reading on.
    m_session->refreshConversions();
    options.AddTochnost = addTochnost;
    if (CB_IncreaseCapacity->isChecked() != addTochnost) {
        // A change of state acts like the user's click, as everywhere the program sets the box.
        CB_IncreaseCapacity->setChecked(addTochnost);
        // setChecked does not emit clicked(), so the handler is called by hand. If the box already
        // has the wanted state, this step is skipped and nothing is written.
        CB_IncreaseCapacityClick();
    }
    ShowStatusMessage(
        LookupMessage(QStringLiteral("msg_ParamsChanged"), QStringLiteral("Изменены параметры")));
}

// ---- control panel ----

namespace {

// One decimal, the locale's separator: "0,2", "10,0".
QString PeriodText(float seconds) {
    // QString::number writes a dot whatever the locale, so there is exactly one character to
    // replace. The single decimal also hides the float's tail: 0.2f widens to about 0.200000003
    // and still prints as 0.2.
    QString text = QString::number(static_cast<double>(seconds), 'f', 1);
    text.replace(QLatin1Char('.'), AppLocale::decimalSeparator());
    return text;
}

// A refused settings write ends the user's action with the application's error box.
template <typename Write>
bool WriteOption(Write write) {
    // Only a settings write error is turned into false; any other exception passes on to the
    // caller. Callers use false to leave out their success message.
    try {
        write();
        return true;
    } catch (const CSettingsWriteError& error) {
        ShowExceptionBox(error.message());
        return false;
    }
}

} // namespace

void TfrmMain::ComboBoxPeriodMomentChange() {
    // The index is -1 when the box has no current item; it is turned away before it can reach
    // IndexToPeriod.
    const int index = ComboBoxPeriodMoment->currentIndex();
    if (index < 0)
        return;
    SProgramOptions& options = ProgramOptions();
    options.PeriodMomentSec = IndexToPeriod(index);
    // Applied before it is written, so after a refused write the new period still holds in the
    // options and has been passed to the session.
    ApplyAveraging();
    if (!WriteOption([&] { WritePeriodMomentSec(options.PeriodMomentSec); }))
        return;
    ShowStatusMessage(
        LookupMessage(QStringLiteral("msg_NewAverTime"), QStringLiteral("Установлено время усреднения")) +
        QStringLiteral(" - ") + PeriodText(options.PeriodMomentSec));
}

void TfrmMain::LB_FilterChange() {
    const int index = LB_Filter->currentIndex();
    if (index < 0)
        return;
    SProgramOptions& options = ProgramOptions();
    // Same sequence as for the averaging time: store, apply, write, then report the stored filter
    // by name.
    options.TypeFilter = IndexToFilterCode(index);
    ApplyFilter();
    if (!WriteOption([&] { WriteTypeFilter(options.TypeFilter); }))
        return;
    ShowStatusMessage(
        LookupMessage(QStringLiteral("msg_FilterChanged"), QStringLiteral("Установлен фильтр")) +
        QStringLiteral(" - ") + FilterName(options.TypeFilter, UnitHertzText, NoFilterText));
}

void TfrmMain::CB_IncreaseCapacityClick() {
    // The state is read from the box, not passed in, so OptionsAccepted must set the box before it
    // calls this.
    const bool on = CB_IncreaseCapacity->isChecked();
    ProgramOptions().AddTochnost = on;
    if (!WriteOption([&] { WriteAddTochnost(on); }))
        return;
    ShowStatusMessage(on ? LookupMessage(QStringLiteral("msg_ExpandedCapacity"),
                                         QStringLiteral("Установлена увеличенная разрядность"))
                         : LookupMessage(QStringLiteral("msg_NormalCapacity"),
                                         QStringLiteral("Установлена нормальная разрядность")));
}
