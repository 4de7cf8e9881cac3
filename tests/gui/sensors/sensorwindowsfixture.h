/*
 * Gives the sensor window tests a file folder, slots and answers to message boxes that they
 * control. A record from sensor() goes to disk through writeSensorFile() and comes back through
 * readFile(), both using CSensorParams, while sensorFiles() shows which files exist. sensorSlots()
 * hands a window callbacks and pointers into the fixture, so the fixture must outlive that window.
 */
#pragma once

#include <array>
#include <memory>

#include <QDir>

#include "core/sensors/sensorinfo.h"
#include "core/sensors/sensorparams.h"
#include "core/session/livereadings.h"
#include "gui/main/messagerecorder.h"
#include "gui/sensors/sensorslots.h"
#include "support/temphome.h"

// Four sensor slots the sensor windows see instead of the main window's, with the live readings
// they follow; every replacement a window makes is counted.
class SensorWindowsTest : public CTempHomeTest {
protected:
    SSensorSlots sensorSlots() {
        SSensorSlots access;
        access.sensorAt = [this](int slot) { return sensors[static_cast<std::size_t>(slot)].get(); };
        access.replace = [this](int slot, const SSensorInfo& record) -> CStatus {
            // An empty slot cannot be replaced: the caller gets an error and the count stays as it
            // was.
            if (!sensors[static_cast<std::size_t>(slot)])
                return SError{QStringLiteral("no sensor")};
            *sensors[static_cast<std::size_t>(slot)] = record;
            ++replacements;
            return CStatus::ok();
        };
        access.words = &words;
        access.liveReadings = &live;
        return access;
    }

    static SSensorInfo sensor(std::int32_t id, float rated, const QString& type = QStringLiteral("Q63")) {
        SSensorInfo r;
        // Must come first, as the assignments below override some of the defaults.
        CSensorParams::SetDefaults(r);
        r.SensorID = id;
        r.RatedValue = rated;
        // Worked out for a full scale of 3837: a rated 2500 gives about 0.652. A test that changes
        // AdcFullScale afterwards keeps this coefficient.
        r.Coefficient = r.FactoryCoefficient = rated / 3837.0f;
        r.setTypeName(type);
        r.setTitle(QStringLiteral("Датчик крутящего момента"));
        r.setQuantityName(QStringLiteral("Крутящий момент"));
        r.setUnitText(QStringLiteral("Нм"));
        r.UnitScale = 1;
        r.MaxSpeed = 6000;
        return r;
    }

    void writeSensorFile(const SSensorInfo& r) const {
        ASSERT_TRUE(CSensorParams().WriteSensorFile(r).has_value());
    }

    QStringList sensorFiles() const {
        // Sorted by name, so tests can compare whole lists; folders ending in ".p" are left out.
        return QDir(home.dir(), QStringLiteral("*.p")).entryList(QDir::Files, QDir::Name);
    }

    SSensorInfo readFile(const QString& name) const {
        // Zeroed, so a failed read is reported without handing back indeterminate values.
        SSensorInfo r{};
        EXPECT_TRUE(CSensorParams().ReadSensorFile(name, r)) << name.toStdString();
        return r;
    }

    void emitReading(int slot, float torque, float rated) {
        SLiveReading reading;
        reading.slot = slot;
        reading.torque = torque;
        emit live.readingShown(reading, rated);
    }

    std::array<std::unique_ptr<SSensorInfo>, SSensorSlots::kSlotCount> sensors;
    int replacements = 0;
    SUnitWords words;
    CLiveReadings live;
    MessageRecorder messages;
};
