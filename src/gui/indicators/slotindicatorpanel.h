#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

#include "core/sensors/sensorinfo.h"

class CControlIndicUpg;
class CIndicatorScaler;
class QLabel;
class COverloadBanner;
class TSoundAlert;
struct SLiveReading;

// The compact indicator of one sensor slot on a bench with several sensors: the slot's title and
// sensor ID, its torque, speed, power and temperature, its own overload banner and lost-link mark.
// It applies the same display rules as the large panel of a one-sensor bench (torque prefix and
// decimals from the rated value, the automatic power unit, magnitudes of speed and power) and
// shows only the readings of its own slot, so every panel can follow the same published reading.
//
// Object names: the panel is "SlotPanel_<n>" (n = slot + 1); inside it "title_Slot" (the slot's
// title), "Title_S" (sensor ID), "Error" (lost link), "LabelMoment", "LabelFreq", "LabelPower",
// "LabelTemp", "LabelMomentAmount", "LabelPowerAmount", "PTemperature" and "title_Overload".
class CSlotIndicatorPanel final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CSlotIndicatorPanel)

public:
    CSlotIndicatorPanel(int slot, QWidget* parent = nullptr);
    ~CSlotIndicatorPanel() override;

    int Slot() const { return m_slot; }

    // The slot's title (GetSlotTitle) and the sensor identified on it; without a sensor the panel
    // is idle: unlit digits, no ID.
    void SetSlotTitle(const QString& title);
    void SetSensor(const SSensorInfo* sensor);
    // "Увеличить разрядность": one torque decimal more.
    void SetExtraDecimal(bool on) { m_extraDecimal = on; }
    // The alert to start and stop with this slot's overload; may be null.
    void SetSoundAlert(TSoundAlert* alert);

    // A reading of any slot; those of other slots are ignored. ratedValue: the RatedValue the
    // reading is judged against (CLiveReadings::readingShown).
    void ShowReading(const SLiveReading& reading, float ratedValue);
    void ShowLinkLost(bool lost);
    // Values, overload and lost-link mark gone; the title and the sensor ID stay.
    void ClearValues();

    bool IsOverload() const;

private:
    void applyActive();

    int m_slot;
    std::unique_ptr<CControlIndicUpg> m_indicator;
    std::optional<SSensorInfo> m_sensor;
    bool m_extraDecimal = false;
    QPointer<TSoundAlert> m_alert;

    QLabel* m_title = nullptr;
    QLabel* m_sensorId = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_torque = nullptr;
    QLabel* m_speed = nullptr;
    QLabel* m_power = nullptr;
    QLabel* m_temperature = nullptr;
    QLabel* m_torqueUnit = nullptr;
    QLabel* m_powerUnit = nullptr;
    QWidget* m_speedRow = nullptr;
    QWidget* m_powerRow = nullptr;
    QWidget* m_temperatureRow = nullptr;
    COverloadBanner* m_overload = nullptr;
    CIndicatorScaler* m_scaler = nullptr;
};
