// The objects the main window keeps for its sensor slots and its chart: the chart controller, the
// sound alert and the four digital indicators.
#include "gui/main/mainwindow.h"

#include <QLabel>
#include <QTimer>

#include "core/language/language.h"
#include "core/sensors/currentunits.h"
#include "core/settings/settings.h"
#include "core/theme/currentcolors.h"
#include "gui/main/controlchart.h"
#include "gui/main/helpwindow.h"
#include "gui/main/viewthread.h"
#include "gui/sensors/controlindic.h"
#include "gui/sensors/soundalert.h"

void TfrmMain::CreateSlotObjects() {
    CControlChart::Sources sources;
    sources.ranges = [] {
        const SProgramOptions& options = ProgramOptions();
        Chart::ChartRanges ranges;
        ranges.moment = options.MomentDiapazon;
        ranges.freq = options.FreqDiapazon;
        ranges.power = options.PowerDiapazon;
        ranges.time = options.TimeDiapazon;
        ranges.negativePower = options.NegativePower;
        return ranges;
    };
    sources.units = [] {
        const SCurrentUnits& units = CurrentUnits();
        return Chart::Units{units.QuantityName, units.UnitText, units.UnitScale};
    };
    sources.speedTitle = [] {
        return LookupMessage(QStringLiteral("msg_SpeedTitle"), Chart::kDefaultSpeedTitle);
    };
    ChartControl = new CControlChart(Chart1, std::move(sources));
    ChartControl->Reset();

    SoundAlert = new TSoundAlert(Timer_Alert, this);

    for (int slot = 0; slot < kSlotCount; ++slot)
        SlotIndicators[slot] = new CControlIndicUpg;
    CControlIndicUpg& first = *SlotIndicators[0];
    first.AttachLabel(IndicValue::Torque, LabelMoment1, true);
    first.AttachLabel(IndicValue::Speed, LabelFreq1, true);
    first.AttachLabel(IndicValue::Power, LabelPower1, true);
    first.AttachLabel(IndicValue::Temperature, LabelTemp1, true);
    first.SetTitlePanel(Title_S0);
    first.SetErrorPanel(Error0);
    SetIndicatorsIdle();
}

void TfrmMain::DestroySlotObjects() {
    // Threads first: they read the window's state and hand steps to these objects. Closing the
    // ports ends a library call in progress at once.
    Measuring = false; // no publication: the windows that follow it may be gone already
    if (!m_viewThreads.empty()) {
        _CloseAllPorts();
        RetireViewThreads(true);
    }
    delete ChartControl;
    ChartControl = nullptr;
    delete SoundAlert;
    SoundAlert = nullptr;
    for (CControlIndicUpg*& indicator : SlotIndicators) {
        delete indicator;
        indicator = nullptr;
    }
    for (auto& sensor : SlotSensors)
        sensor.reset();
}

void TfrmMain::SetIndicatorsIdle() {
    for (CControlIndicUpg* indicator : SlotIndicators) {
        if (!indicator)
            continue;
        indicator->SetDigitColour(QColor::fromRgb(CurrentColors()[6]));
        indicator->Clear();
        indicator->EnableTitle(false);
    }
}

void TfrmMain::SetIndicatorActive(int slot) {
    if (slot < 0 || slot >= kSlotCount || !SlotIndicators[slot])
        return;
    CControlIndicUpg& indicator = *SlotIndicators[slot];
    indicator.SetDigitColour(QColor::fromRgb(CurrentColors()[5]));
    indicator.EnableTitle(true);
    if (const SSensorInfo* sensor = SlotSensors[slot].get())
        indicator.ShowNumber(sensor->SensorID);
}
