// The objects the main window keeps for its sensor slots and its chart: the chart controller, the
// sound alert and the four digital indicators.
#include "gui/main/mainwindow.h"

#include <QAction>
#include <QLabel>
#include <QToolButton>
#include <QTimer>

#include "core/language/language.h"
#include "core/sensors/currentunits.h"
#include "core/settings/settings.h"
#include "core/theme/currentcolors.h"
#include "gui/chart/chartcursor.h"
#include "gui/chart/controlchart.h"
#include "gui/main/helpwindow.h"
#include "core/session/measurementsession.h"
#include "gui/sensors/controlindic.h"
#include "gui/sensors/soundalert.h"

// Needs the chart, the buttons with their default actions and the labels to exist already.
// DestroySlotObjects is the counterpart that frees what is created here.
void TfrmMain::CreateSlotObjects() {
    CControlChart::Sources sources;
    // The sources are callbacks rather than values: each call reads the current options, units or
    // message text, so a change shows up at the next call without rebuilding the controller.
    sources.ranges = [] {
        const SProgramOptions& options = ProgramOptions();
        Chart::SChartRanges ranges;
        ranges.moment = options.MomentDiapazon;
        ranges.freq = options.FreqDiapazon;
        ranges.power = options.PowerDiapazon;
        ranges.time = options.TimeDiapazon;
        ranges.negativePower = options.NegativePower;
        return ranges;
    };
    sources.units = [] {
        const SCurrentUnits& units = CurrentUnits();
        return Chart::SUnits{units.QuantityName, units.UnitText, units.UnitScale};
    };
    sources.speedTitle = [] {
        return LookupMessage(QStringLiteral("msg_SpeedTitle"), Chart::kDefaultSpeedTitle);
    };
    // The titles copy the callbacks they need from sources, so they must be built before sources
    // is moved into the chart controller below.
    CChartCursor::Titles titles{[units = sources.units] { return Chart::TorqueAxisTitle(units()); },
                                sources.speedTitle,
                                [units = sources.units] { return Chart::PowerAxisTitle(units().unitScale); }};
    ChartControl = new CControlChart(Chart1, std::move(sources));
    ChartControl->Reset();

    CChartCursor::Commands commands;
    // The cursor gets the very actions behind the toolbar buttons, so a command has one action and
    // one enabled state wherever it is triggered.
    commands.zoomIn = btn_ZoomIn->defaultAction();
    commands.zoomOut = btn_ZoomOut->defaultAction();
    commands.zoomInVertical = btn_ZoomInVertik->defaultAction();
    commands.zoomOutVertical = btn_ZoomOutVertik->defaultAction();
    commands.menu = {btn_ZoomIn->defaultAction(),       btn_ZoomOut->defaultAction(),
                     btn_ZoomInVertik->defaultAction(), btn_ZoomOutVertik->defaultAction(),
                     btn_ZoomOnePage->defaultAction(),  btn_ZoomInit->defaultAction()};
    m_chartCursor = new CChartCursor(Chart1, std::move(titles), std::move(commands));

    SoundAlert = new TSoundAlert(Timer_Alert, this);

    // Every slot gets an indicator, but only slot 0 is tied to labels and panels here.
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
    // The session's signals reach these objects: nothing of it is followed any more.
    disconnect(m_session, nullptr, this, nullptr);
    delete m_chartCursor; // before the chart whose items and layer it holds
    m_chartCursor = nullptr;
    delete ChartControl;
    ChartControl = nullptr;
    delete SoundAlert;
    SoundAlert = nullptr;
    // The loop variable is a reference to the pointer, so the null lands in the array itself.
    // SetIndicatorsIdle and SetIndicatorActive test for it and skip a destroyed indicator.
    for (CControlIndicUpg*& indicator : SlotIndicators) {
        delete indicator;
        indicator = nullptr;
    }
}

void TfrmMain::SetIndicatorsIdle() {
    for (CControlIndicUpg* indicator : SlotIndicators) {
        if (!indicator)
            continue;
        // Idle digits take theme colour 6, active ones colour 5 in SetIndicatorActive. Both read
        // the theme at the time of the call, so digits already coloured need another call after a
        // theme change.
        indicator->SetDigitColour(QColor::fromRgb(CurrentColors()[6]));
        indicator->Clear();
        indicator->EnableTitle(false);
    }
}

void TfrmMain::SetIndicatorActive(int slot) {
    // The range is tested before the array is indexed; a slot outside 0 to kSlotCount - 1, or one
    // without an indicator, is ignored.
    if (slot < 0 || slot >= kSlotCount || !SlotIndicators[slot])
        return;
    CControlIndicUpg& indicator = *SlotIndicators[slot];
    indicator.SetDigitColour(QColor::fromRgb(CurrentColors()[5]));
    indicator.EnableTitle(true);
    // The session may have no sensor for the slot; the colour and title are then still switched
    // on, but no number is set.
    if (const SSensorInfo* sensor = m_session->slotSensor(slot))
        indicator.ShowNumber(sensor->SensorID);
}
