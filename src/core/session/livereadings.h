#pragma once

#include <QMetaType>
#include <QObject>

// One converted reading of a slot, as the measurement thread hands it to the window.
struct SLiveReading {
    int slot = 0;
    double time = 0; // seconds since the start
    float rawTorque = 0;
    float speed = 0;       // rpm
    float temperature = 0; // degrees Celsius; -50 = none
    float torque = 0;      // N·m (or the sensor's base unit)
    float power = 0;       // W
};
Q_DECLARE_METATYPE(SLiveReading)

// The live view's publication of the measurement: each reading once, on the user-interface thread,
// after the indicators showed it, and every change of the measurement state. Windows that follow
// the live values (zero setting, calibration, diagnostics, the journal) connect here instead of
// being called by the main window, and never reach into its fields.
class CLiveReadings final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CLiveReadings)

public:
    using QObject::QObject;

signals:
    // Emitted on the measurement thread of the slot, as soon as the reading is converted and before
    // any window sees it: a subscriber that must lose nothing (the journal) connects here directly
    // (Qt::DirectConnection) and must never block. A window that is frozen, busy or hung does not
    // hold it up.
    void readingMeasured(const SLiveReading& reading);
    // ratedValue: the RatedValue of the slot's sensor record the reading was shown against.
    void readingShown(const SLiveReading& reading, float ratedValue);
    // Measurements started (true) or ended, by a stop, a lost link or lost ports (false).
    void measuringChanged(bool measuring);
};
