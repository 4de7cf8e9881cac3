/*
 * Reads and writes the bench's slot settings, opening the settings file afresh on each call, so
 * nothing is cached between calls. Slots count from 1 in the file and from 0 in the program, and
 * the pair functions convert between the two.
 */
#include "core/settings/benchslots.h"

#include "core/settings/inifile.h"
#include "core/settings/settings.h"

namespace {

const QString kSetup = QStringLiteral("Setup");
const QString kOptions = QStringLiteral("Options");
const QString kSensorCount = QStringLiteral("SENSOR_COUNT");
const QString kInputSlot = QStringLiteral("INPUT_SLOT");
const QString kOutputSlot = QStringLiteral("OUTPUT_SLOT");

CIniFile settingsFile() {
    return CIniFile(SettingsPath());
}

} // namespace

int ReadSensorCount() {
    const int count = settingsFile().readInt(kSetup, kSensorCount, 1);
    // An outside count is not clamped to the nearest limit: a stored 6 gives 1, not 4.
    return count >= 1 && count <= kMaxSensorCount ? count : 1;
}

void WriteSensorCount(int count) {
    settingsFile().writeInt(kSetup, kSensorCount, count);
}

SSlotPair ReadDerivedPair() {
    const CIniFile file = settingsFile();
    // 0 is no slot number: a missing key spoils the pair like an unreadable one.
    const SSlotPair pair{file.readInt(kSetup, kInputSlot, 0) - 1, file.readInt(kSetup, kOutputSlot, 0) - 1};
    return pair.valid() ? pair : SSlotPair{};
}

void WriteDerivedPair(const SSlotPair& pair) {
    const CIniFile file = settingsFile();
    // Reverses the shift made on reading: input 0 and output 2 are stored as 1 and 3.
    file.writeInt(kSetup, kInputSlot, pair.input + 1);
    file.writeInt(kSetup, kOutputSlot, pair.output + 1);
}

bool ReadStopAllOnLoss() {
    return settingsFile().readBool(kOptions, QStringLiteral("STOP_ALL_ON_LOSS"), true);
}

void WriteStopAllOnLoss(bool on) {
    settingsFile().writeBool(kOptions, QStringLiteral("STOP_ALL_ON_LOSS"), on);
}
