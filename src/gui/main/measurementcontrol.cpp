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
#include "gui/main/viewthread.h"
#include "gui/sensors/controlindic.h"
#include "gui/sensors/soundalert.h"

void TfrmMain::menu_StartClick() {
    // F5 reaches here even while the ID wait runs its own event loop.
    if (m_connecting || Measuring || m_fileWork)
        return;
    // A new start clears the chart: the readings of a stopped experiment that was never saved go.
    if (!ConfirmDiscardUnsaved())
        return;
    StartMeasurement();
}

void TfrmMain::menu_StopClick() {
    StopMeasurement(true);
}

void TfrmMain::StartMeasurement() {
    // Threads of an earlier measurement that ended without a stop (ports lost) are let go and
    // waited for before the port opens again: never two threads on one slot.
    if (!m_viewThreads.empty()) {
        _CloseAllPorts();
        RetireViewThreads(true);
    }

    title_ConnectError->hide();
    if (SlotIndicators[0])
        SlotIndicators[0]->ShowError(false);
    SetIndicatorsIdle();
    Panel_Indicator->show();
    for (CControlIndicUpg* indicator : SlotIndicators)
        if (indicator)
            indicator->ShowShadows(true);
    if (ChartControl)
        ChartControl->Reset();
    SetTitle(AppTitle);

    if (!ConnectSensors()) {
        Panel_Indicator->hide();
        SetStatusText(1, QString());
        setMeasuring(false);
        CloseLink();
        return;
    }

    ResetToNewFile();
    if (SlotSensors[0])
        m_experimentSensor = *SlotSensors[0];
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (PortHandles[slot] >= 0) {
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

    StartTick = GetTickCount();
    ExperimentHeader.StartTime = OleNow();
    ShowStartTime(ExperimentHeader.StartTime);

    ApplyFilter();
    Trace(QStringLiteral("Установлен фильтр- SetNewTypeFilter"));
    ApplyAveraging();
    Trace(QStringLiteral("Запущен - SetAverageMoment"));
    ApplyPeriodFreq();
    Trace(QStringLiteral("Запущен - SetTimeFreq"));

    for (const std::int32_t handle : PortHandles)
        _SetStartTime(handle, StartTick);
    Trace(QStringLiteral("Запущен - ExperimentStart"));

    title_ConnectError->hide();
    for (const std::int32_t handle : PortHandles)
        _ClearBuffer(handle);

    // Set before the threads exist rather than by each thread when it begins: a stop between the
    // creation and the first run of a thread would otherwise be undone.
    setMeasuring(true);
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (PortHandles[slot] >= 0 && SlotSensors[slot])
            StartViewThread(slot);
    MICalibration->setEnabled(true);
}

bool TfrmMain::StopMeasurement(bool ask) {
    if (Measuring) {
        if (ask) {
            const auto answer = ShowMessage(
                this, LookupMessage(QStringLiteral("msg_Stop"), QStringLiteral("Остановить измерения?")),
                LookupMessage(QStringLiteral("msg_Warning"), QStringLiteral("Предупреждение")),
                QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel);
            if (answer != QMessageBox::Ok)
                return false;
        }
        // The threads end on their own: closing the ports wakes their library call, and no stop
        // waits for them.
        setMeasuring(false);
        CloseLink();
        for (CControlIndicUpg* indicator : SlotIndicators)
            if (indicator)
                indicator->Clear();
        SetMeasuringControls(false);
    }
    MICalibration->setEnabled(false);
    return true;
}

void TfrmMain::CloseLink() {
    QCoreApplication::processEvents();
    AppendLongRunRecords();
    _CloseAllPorts();
    if (SoundAlert)
        SoundAlert->Reset();
}

// The library is configured through the same steps as the command line's recorder.
void TfrmMain::ApplyAveraging() {
    const SLinkOptions link = LinkOptionsFrom(ProgramOptions());
    for (const std::int32_t handle : PortHandles)
        if (handle >= 0)
            ::ApplyAveraging(handle, link);
}

void TfrmMain::ApplyPeriodFreq() {
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (PortHandles[slot] >= 0 && SlotSensors[slot])
            ::ApplyPeriodFreq(PortHandles[slot], *SlotSensors[slot]);
}

void TfrmMain::ApplyFilter() {
    const SLinkOptions link = LinkOptionsFrom(ProgramOptions());
    for (const std::int32_t handle : PortHandles)
        if (handle >= 0)
            ::ApplyFilter(handle, link);
}

void TfrmMain::OptionsAccepted(float periodTemp, float periodMoment, std::int32_t filterCode, bool soundOn,
                               bool addTochnost) {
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
    HandConversionToThreads();
    options.AddTochnost = addTochnost;
    if (CB_IncreaseCapacity->isChecked() != addTochnost) {
        // A change of state acts like the user's click, as everywhere the program sets the box.
        CB_IncreaseCapacity->setChecked(addTochnost);
        CB_IncreaseCapacityClick();
    }
    ShowStatusMessage(
        LookupMessage(QStringLiteral("msg_ParamsChanged"), QStringLiteral("Изменены параметры")));
}

// ---- control panel ----

namespace {

// One decimal, the locale's separator: "0,2", "10,0".
QString PeriodText(float seconds) {
    QString text = QString::number(static_cast<double>(seconds), 'f', 1);
    text.replace(QLatin1Char('.'), AppLocale::decimalSeparator());
    return text;
}

// A refused settings write ends the user's action with the application's error box.
template <typename Write>
bool WriteOption(Write write) {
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
    const int index = ComboBoxPeriodMoment->currentIndex();
    if (index < 0)
        return;
    SProgramOptions& options = ProgramOptions();
    options.PeriodMomentSec = IndexToPeriod(index);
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
    options.TypeFilter = IndexToFilterCode(index);
    ApplyFilter();
    if (!WriteOption([&] { WriteTypeFilter(options.TypeFilter); }))
        return;
    ShowStatusMessage(
        LookupMessage(QStringLiteral("msg_FilterChanged"), QStringLiteral("Установлен фильтр")) +
        QStringLiteral(" - ") + FilterName(options.TypeFilter, UnitHertzText, NoFilterText));
}

void TfrmMain::CB_IncreaseCapacityClick() {
    const bool on = CB_IncreaseCapacity->isChecked();
    ProgramOptions().AddTochnost = on;
    if (!WriteOption([&] { WriteAddTochnost(on); }))
        return;
    ShowStatusMessage(on ? LookupMessage(QStringLiteral("msg_ExpandedCapacity"),
                                         QStringLiteral("Установлена увеличенная разрядность"))
                         : LookupMessage(QStringLiteral("msg_NormalCapacity"),
                                         QStringLiteral("Установлена нормальная разрядность")));
}
