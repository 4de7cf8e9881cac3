/*
 * Moves the four calibration settings between the program's registry key and a plain struct.
 * Loading starts from the defaults and replaces them one by one with stored values that pass their
 * range check, so one bad entry does not cost the others. Saving writes all four values and then
 * flushes the key.
 */
#include "core/calibration/calibrationsettings.h"

#include "core/display/numberformat.h"
#include "core/platform/registry.h"
#include "core/platform/storedranges.h"

namespace {

// Load and save share these names; changing one makes values already stored under it unreadable.
const QString kComPortL = QStringLiteral("ComPortL");
const QString kComPortR = QStringLiteral("ComPortR");
const QString kNolDatchika = QStringLiteral("NolDatchika");
const QString kDlinaRychaga = QStringLiteral("DlinaRychaga");

// Only the two texts are set here, because their decimal separator depends on the locale; the
// ports come from the struct's initialisers.
SCalibrationSettings defaults() {
    SCalibrationSettings settings;
    settings.nolDatchika = FormatFixed(0.0, 15, 1);
    settings.dlinaRychaga = FormatFixed(1.0, 15, 1);
    return settings;
}

} // namespace

SLoadedCalibrationSettings LoadCalibrationSettings() {
    SLoadedCalibrationSettings loaded;
    loaded.settings = defaults();
    const CRegistryKey key = CRegistryKey::openReadOnly();
    switch (key.result()) {
    case CRegistryKey::OpenResult::Missing:
        loaded.source = CalibrationSettingsSource::Defaults;
        return loaded;
    case CRegistryKey::OpenResult::CannotOpen:
        loaded.source = CalibrationSettingsSource::CannotOpen;
        return loaded;
    case CRegistryKey::OpenResult::Opened:
        break;
    }
    // Registry means that the key opened, even if every value below falls back to its default.
    loaded.source = CalibrationSettingsSource::Registry;
    // Each value out of its range keeps its default.
    if (const auto port = StoredRange::CalibrationPort(key.readInt(kComPortL)))
        loaded.settings.comPortL = *port;
    if (const auto port = StoredRange::CalibrationPort(key.readInt(kComPortR)))
        loaded.settings.comPortR = *port;
    if (const auto zero = StoredRange::CalibrationNumber(key.readString(kNolDatchika)))
        loaded.settings.nolDatchika = *zero;
    if (const auto lever = StoredRange::CalibrationNumber(key.readString(kDlinaRychaga)))
        loaded.settings.dlinaRychaga = *lever;
    return loaded;
}

CStatus SaveCalibrationSettings(const SCalibrationSettings& settings) {
    CRegistryKey key = CRegistryKey::openOrCreate();
    if (!key.isOpen())
        return SError{QStringLiteral("cannot open %1").arg(CRegistryKey::location())};
    key.writeInt(kComPortL, settings.comPortL);
    key.writeInt(kComPortR, settings.comPortR);
    key.writeString(kDlinaRychaga, settings.dlinaRychaga);
    key.writeString(kNolDatchika, settings.nolDatchika);
    // Success is returned only once the flush has succeeded.
    if (!key.flush())
        return SError{QStringLiteral("cannot write %1").arg(CRegistryKey::location())};
    return {};
}
