// What the window does with each reading the session hands on: the indicators with the overload
// check and the alert, the experiment's points on the chart and the follow step, the lost-link
// display.
#include "gui/main/mainwindow.h"

#include <cmath>

#include <QFrame>
#include <QLabel>

#include "core/sensors/currentunits.h"
#include "core/settings/settings.h"
#include "core/theme/currentcolors.h"
#include "gui/chart/chartsetup.h"
#include "gui/chart/controlchart.h"
#include "core/chart/chartseries.h"
#include "core/session/experiment.h"
#include "core/session/livereadings.h"
#include "gui/indicators/overloadbanner.h"
#include "core/session/measurementsession.h"
#include "gui/sensors/controlindic.h"
#include "gui/sensors/readingdisplay.h"
#include "gui/sensors/soundalert.h"
#include "qcustomplot.h"

namespace {
// A marker value compared exactly, which works because -50 has an exact float form. A reading of
// exactly -50 is therefore treated as no temperature too.
constexpr float kNoTemperature = -50.0f;
}

// Updates only the indicators and the followers of the live readings; the chart gets its points
// separately, through AddPoints and FollowChart.
void TfrmMain::ShowReading(const SLiveReading& reading) {
    // A reading of a slot whose record was released (ports lost) has nothing to be shown against.
    const SSensorInfo* sensor = m_session->slotSensor(reading.slot);
    if (!sensor)
        return;
    // Both tests are needed: NaN compares unequal to every number, so it would pass the first test
    // alone.
    if (reading.temperature != kNoTemperature && !std::isnan(reading.temperature)) {
        ShowTemperature(reading.slot, reading.temperature);
        PTemperature->show();
    } else {
        PTemperature->hide();
    }
    ShowTorque(reading.slot, reading.torque);
    ShowSpeed(reading.slot, reading.speed);
    ShowPower(reading.slot, reading.power);
    // Emitted last, so the window's own indicators are updated before the followers run.
    emit liveReadings().readingShown(reading, sensor->RatedValue);
}

void TfrmMain::ShowTorque(int slot, float torque) {
    const SSensorInfo* sensor = m_session->slotSensor(slot);
    CControlIndicUpg* indicator = sensor ? SlotIndicators[slot] : nullptr;
    if (!indicator)
        return;
    // The option adds one digit: with TorqueDecimals 2, the torque is shown with 2 decimals, or 3
    // when AddTochnost is on.
    const int decimals = TorqueDecimals + (ProgramOptions().AddTochnost ? 1 : 0);
    // One call both shows the torque and returns the overload state. The colour is read anew each
    // time, so a changed theme applies from the next reading.
    const bool overload = ShowTorqueReading(*indicator, SoundAlert, slot, torque, sensor->RatedValue,
                                            decimals, QColor::fromRgb(CurrentColors()[5]));
    // Slot 0's indicator is the one on screen.
    if (slot == 0)
        ShowOverload(overload);
}

void TfrmMain::ShowOverload(bool on) {
    if (title_Overload)
        title_Overload->SetOverload(on);
}

float TfrmMain::RatedValueOnScreen() const {
    // An opened file's value comes first, even if it is 0; otherwise a connected sensor's rating
    // would be applied to the file's curves. ResetToNewFile clears it.
    if (m_fileRatedValue)
        return *m_fileRatedValue;
    const SSensorInfo* sensor = ExperimentSensor();
    return sensor ? sensor->RatedValue : 0.0f;
}

void TfrmMain::ShowSpeed(int slot, float speed) {
    // The range test must stay ahead of the indexing; a slot outside 0 to 3, or one with no
    // indicator, is ignored.
    if (slot >= 0 && slot < kSlotCount && SlotIndicators[slot])
        SlotIndicators[slot]->SetSpeed(speed);
}

void TfrmMain::ShowTemperature(int slot, float temperature) {
    if (slot >= 0 && slot < kSlotCount && SlotIndicators[slot])
        SlotIndicators[slot]->SetTemperature(temperature);
}

void TfrmMain::ShowPower(int slot, float power) {
    if (slot < 0 || slot >= kSlotCount || !SlotIndicators[slot])
        return;
    LabelPowerAmount->setText(ShowPowerReading(*SlotIndicators[slot], power, CurrentUnits().UnitScale));
}

void TfrmMain::AddPoints(int slot, double time, float torque, float power, float speed) {
    if (!m_session->slotSensor(slot))
        return;
    const Chart::CChunkedPoints& points = m_experiment->line(Chart::TorqueSeries(slot))->points();
    // Must be read before addReading, after which the last point would be the new one. With a last
    // point at 1.5 and a reading at 1.6, the chart is given 1.5 to 1.6; for the first reading both
    // ends are 1.6.
    const double previous = points.empty() ? time : points.back().time;
    m_experiment->addReading(slot, time, torque, power, speed);
    ShowAddedReading(Chart1, slot, previous, time);
}

void TfrmMain::FollowChart() {
    if (ChartControl && ChartControl->IsFollowing())
        ChartControl->FollowIfNeeded();
}

void TfrmMain::ShowLinkFailure(int slot) {
    // Shown for any slot number; only the indicator's error mark depends on the slot being valid.
    title_ConnectError->setVisible(true);
    if (slot >= 0 && slot < kSlotCount && SlotIndicators[slot])
        SlotIndicators[slot]->ShowError(true);
}

void TfrmMain::ShowMeasurementEnded() {
    title_ConnectError->hide();
    // The banner otherwise changes only with slot 0's torque readings, so without this it could
    // stay lit once they stop.
    ShowOverload(false);
    for (CControlIndicUpg* indicator : SlotIndicators)
        if (indicator)
            indicator->Clear();
}

const SSensorInfo* TfrmMain::ExperimentSensor() const {
    const SSensorInfo* measured = m_experiment->slotSensor(0);
    return measured ? measured : CurrentSensor();
}

const SSensorInfo* TfrmMain::CurrentSensor() const {
    return m_session->slotSensor(0);
}

bool TfrmMain::ReplaceSlotSensor(int slot, const SSensorInfo& record) {
    // The session goes first: if it refuses the record, the experiment is left untouched as well.
    if (!m_session->replaceSlotSensor(slot, record))
        return false;
    // The experiment's readings from now on are converted with this record: a save carries it.
    if (m_session->measuring())
        m_experiment->replaceSlotSensor(slot, record);
    // Also true when nothing is being measured; the experiment on screen then keeps the record it
    // already has.
    return true;
}

CLiveReadings& TfrmMain::liveReadings() const {
    return m_session->liveReadings();
}
