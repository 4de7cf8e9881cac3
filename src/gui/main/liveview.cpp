// What the window does with each reading the measurement thread hands over: the indicators with the
// overload check and the alert, the chart points and the follow step, the lost-link display; and
// the bookkeeping of the measurement threads.
#include "gui/main/mainwindow.h"

#include <algorithm>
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
#include "gui/main/viewthread.h"
#include "gui/sensors/controlindic.h"
#include "gui/sensors/readingdisplay.h"
#include "gui/sensors/soundalert.h"
#include "qcustomplot.h"

namespace {
constexpr float kNoTemperature = -50.0f;
}

void TfrmMain::ShowReading(const SLiveReading& reading) {
    // A reading of a slot whose record was released (ports lost) has nothing to be shown against.
    if (reading.slot < 0 || reading.slot >= kSlotCount || !SlotSensors[reading.slot])
        return;
    if (reading.temperature != kNoTemperature && !std::isnan(reading.temperature)) {
        ShowTemperature(reading.slot, reading.temperature);
        PTemperature->show();
    } else {
        PTemperature->hide();
    }
    ShowTorque(reading.slot, reading.torque);
    ShowSpeed(reading.slot, reading.speed);
    ShowPower(reading.slot, reading.power);
    emit m_liveReadings->readingShown(reading, SlotSensors[reading.slot]->RatedValue);
}

void TfrmMain::setMeasuring(bool on) {
    const bool was = Measuring.exchange(on);
    if (was != on)
        emit m_liveReadings->measuringChanged(on);
}

void TfrmMain::ShowTorque(int slot, float torque) {
    const SSensorInfo* sensor = slot >= 0 && slot < kSlotCount ? SlotSensors[slot].get() : nullptr;
    CControlIndicUpg* indicator = sensor ? SlotIndicators[slot] : nullptr;
    if (!indicator)
        return;
    const int decimals = TorqueDecimals + (ProgramOptions().AddTochnost ? 1 : 0);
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
    if (m_fileRatedValue)
        return *m_fileRatedValue;
    const SSensorInfo* sensor = ExperimentSensor();
    return sensor ? sensor->RatedValue : 0.0f;
}

void TfrmMain::ShowSpeed(int slot, float speed) {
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
    if (slot < 0 || slot >= kSlotCount || !SlotSensors[slot])
        return;
    const Chart::SeriesPoints& points = m_experiment->line(Chart::TorqueSeries(slot))->points();
    const double previous = points.empty() ? time : points.back().time;
    m_experiment->addReading(slot, time, torque, power, speed);
    ShowAddedReading(Chart1, slot, previous, time);
}

void TfrmMain::FollowChart() {
    if (ChartControl && ChartControl->IsFollowing())
        ChartControl->FollowIfNeeded();
}

void TfrmMain::ShowLinkFailure(int slot) {
    title_ConnectError->setVisible(true);
    if (slot >= 0 && slot < kSlotCount && SlotIndicators[slot])
        SlotIndicators[slot]->ShowError(true);
}

void TfrmMain::ShowMeasurementEnded() {
    title_ConnectError->hide();
    ShowOverload(false);
    for (CControlIndicUpg* indicator : SlotIndicators)
        if (indicator)
            indicator->Clear();
}

const SSensorInfo* TfrmMain::ExperimentSensor() const {
    const SSensorInfo* measured = m_experiment->slotSensor(0);
    return measured ? measured : CurrentSensor();
}

bool TfrmMain::ReplaceSlotSensor(int slot, const SSensorInfo& record) {
    if (slot < 0 || slot >= kSlotCount || !SlotSensors[slot])
        return false;
    *SlotSensors[slot] = record;
    // The experiment's readings from now on are converted with this record: a save carries it.
    if (Measuring)
        m_experiment->replaceSlotSensor(slot, record);
    if (TViewThread* thread = ViewThreads[slot])
        thread->ReplaceConversion(record, ProgramOptions().NegativePower);
    return true;
}

void TfrmMain::HandConversionToThreads() {
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (ViewThreads[slot] && SlotSensors[slot])
            ViewThreads[slot]->ReplaceConversion(*SlotSensors[slot], ProgramOptions().NegativePower);
}

// ---- measurement threads ----

void TfrmMain::StartViewThread(int slot) {
    auto* thread =
        new TViewThread(this, slot, PortHandles[slot], *SlotSensors[slot], ProgramOptions().NegativePower);
    // Queued: the thread ends on its own; the window forgets and deletes it on its own thread. The
    // serial number, not the address, names it: a thread deleted meanwhile may share an address
    // with a new one.
    const std::uint64_t serial = thread->serial();
    connect(
        thread, &QThread::finished, this, [this, serial] { ViewThreadFinished(serial); },
        Qt::QueuedConnection);
    m_viewThreads.push_back(thread);
    ViewThreads[slot] = thread;
    thread->start();
}

void TfrmMain::ViewThreadFinished(std::uint64_t serial) {
    const auto it = std::find_if(m_viewThreads.begin(), m_viewThreads.end(),
                                 [serial](const TViewThread* t) { return t->serial() == serial; });
    if (it == m_viewThreads.end())
        return; // already waited for and deleted
    TViewThread* thread = *it;
    m_viewThreads.erase(it);
    for (TViewThread*& current : ViewThreads)
        if (current == thread)
            current = nullptr;
    thread->wait();
    delete thread;
}

void TfrmMain::RetireViewThreads(bool wait) {
    for (TViewThread* thread : m_viewThreads)
        thread->Abandon();
    ViewThreads.fill(nullptr);
    if (!wait)
        return;
    // Abandoned threads wait for nothing on this thread, and the closed ports end their library
    // call, so blocking here cannot deadlock.
    const std::vector<TViewThread*> threads = std::move(m_viewThreads);
    m_viewThreads.clear();
    for (TViewThread* thread : threads) {
        thread->wait();
        delete thread;
    }
}
