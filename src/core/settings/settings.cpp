/*
 * Reads and writes the keys of Settings.INI and holds the values the program works with in
 * process-wide records. LoadProgramOptions and LoadSlotSetup fill those records through the Read
 * functions, which put a default in place of a value that is missing, does not convert or lies
 * outside its range. The Write functions change the file alone, so a caller updates the record
 * itself. The slot setup goes back as a whole through SaveSlotSetup, which compares it with a
 * snapshot from the last load or save; call LoadSlotSetup first, or every port and title counts as
 * changed.
 */
#include "core/settings/settings.h"

#include <cmath>
#include <limits>
#include <optional>

#include "core/platform/programdir.h"
#include "core/settings/optionlists.h"
#include "core/settings/inidocument.h"
#include "core/settings/inifile.h"

namespace {

const QString kOptions = QStringLiteral("Options");
const QString kSetup = QStringLiteral("Setup");
const QString kCommon = QStringLiteral("Common");

CIniFile settingsFile() {
    return CIniFile(SettingsPath());
}

// The file's reals are single-precision values in the program; a value read passes through float.
// One that single precision cannot hold does not convert, like any other unreadable value.
float readSingle(const QString& key, float def, bool (*inRange)(double)) {
    const double value = settingsFile().readReal(kOptions, key, def);
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
        return def;
    // The range is tested after narrowing, on the value the program will really use: 1e-50 is
    // above 0 as a double but becomes 0 as a float, so a chart range of 1e-50 reads as the
    // default.
    const float single = static_cast<float>(value);
    return inRange(single) ? single : def;
}

// Slots count from 0 in the program and from 1 in the file: slot 0 has the key PORT1.
QString slotKey(const char* prefix, int slot) {
    return QLatin1String(prefix) + QString::number(slot + 1);
}

QString defaultTitle(int slot) {
    return QStringLiteral("Sensor ") + QString::number(slot + 1);
}

bool isSlot(int slot) {
    return slot >= 0 && slot < 4;
}

// The slot setup as this process last read or wrote it. SaveSlotSetup writes back only what
// differs from it, so a key another program (the command line) changed meanwhile keeps its value
// unless this process changed that same key too.
struct SSlotSetup {
    QString file; // the Settings.INI it was read from or written to
    std::array<int, 4> ports;
    std::array<QString, 4> titles;
    std::array<QString, 4> devices;
};

// Empty until the first LoadSlotSetup or the first save that wrote the file.
std::optional<SSlotSetup>& knownSlotSetup() {
    static std::optional<SSlotSetup> known;
    return known;
}

} // namespace

namespace OptionRange {

// The tolerance of PeriodToIndex applies, and the value is not rounded to the list: 0.205 passes
// and stays 0.205.
bool IsAveragingPeriod(double seconds) {
    return std::isfinite(seconds) && PeriodToIndex(static_cast<float>(seconds)) >= 0;
}

// NaN fails both comparisons, so it needs no test of its own; the same holds for the chart range
// and the time span.
bool IsTempPeriod(double seconds) {
    return seconds >= kMinTempPeriod && seconds <= kMaxTempPeriod;
}

bool IsFilterCode(std::int32_t code) {
    return code >= 1 && code <= 3;
}

bool IsChartRange(double range) {
    return range > 0 && range <= kMaxChartRange;
}

bool IsTimeSpan(double seconds) {
    return seconds > 0 && seconds <= kMaxTimeSpan;
}

bool IsPort(int port) {
    return port >= 1 && port <= kMaxPort;
}

} // namespace OptionRange

SProgramOptions& ProgramOptions() {
    static SProgramOptions options;
    return options;
}

std::array<int, 4>& SlotPorts() {
    static std::array<int, 4> ports = {1, 2, 3, 4};
    return ports;
}

std::array<QString, 4>& SlotTitles() {
    static std::array<QString, 4> titles = {defaultTitle(0), defaultTitle(1), defaultTitle(2),
                                            defaultTitle(3)};
    return titles;
}

std::array<QString, 4>& SlotDevices() {
    static std::array<QString, 4> devices;
    return devices;
}

QString SettingsPath() {
    return ProgramFile(QStringLiteral("Settings.INI"));
}

// The defaults of the Read functions replace the record's initial values: with no file,
// MomentDiapazon goes from 2500 to 60 and NegativePower from true to false. ASK_UNSAVED and
// RECONNECT are not in the record and are read by their own functions.
void LoadProgramOptions(const std::function<void(bool)>& enableSound) {
    SProgramOptions& o = ProgramOptions();
    o.PeriodMomentSec = ReadPeriodMomentSec();
    o.PeriodTemp = ReadPeriodTemp();
    const bool soundOn = ReadSoundOn();
    // Calling an empty std::function would throw, and the default argument is empty.
    if (enableSound)
        enableSound(soundOn);
    o.AddTochnost = ReadAddTochnost();
    o.TypeFilter = ReadTypeFilter();
    o.MomentDiapazon = ReadMomentDiapazon();
    o.FreqDiapazon = ReadFreqDiapazon();
    o.PowerDiapazon = ReadPowerDiapazon();
    o.TimeDiapazon = ReadTimeDiapazon();
    o.NegativePower = ReadNegativePower();
}

void LoadSlotSetup() {
    for (int slot = 0; slot < 4; ++slot) {
        SlotPorts()[slot] = ReadSlotPort(slot);
        SlotTitles()[slot] = ReadSlotTitle(slot);
        SlotDevices()[slot] = ReadSlotDevice(slot);
    }
    // The snapshot holds the values as loaded, defaults included. With PORT1=99 in the file, slot
    // 0 loads as 1 and the snapshot says 1, so a save without further changes finds the key
    // present and leaves the 99 in place.
    knownSlotSetup() = SSlotSetup{SettingsPath(), SlotPorts(), SlotTitles(), SlotDevices()};
}

void SaveSlotSetup() {
    // At the end of every run: one replacement of the file, not one per key, for the keys that
    // changed and those the file lacks; none at all when there are none. Without a load of this
    // file before, every key counts as changed.
    std::optional<SSlotSetup> known = knownSlotSetup();
    // A snapshot of a different Settings.INI says nothing about what this one holds, so it is
    // dropped and all values count as changed.
    if (known && known->file != SettingsPath())
        known.reset();
    // The member pointer picks the snapshot's ports, titles or devices, so one comparison serves
    // all three arrays.
    const auto changed = [&known](auto member, int slot, const auto& now) {
        const auto i = static_cast<std::size_t>(slot);
        return !known || ((*known).*member)[i] != now[i];
    };
    // Decides for one slot which keys to write into the given document. If PORT2 was loaded as 2
    // and is still 2 here while another program has set it to 7, it is not wanted and the 7 stays;
    // if it was changed to 5 here, 5 is written over the 7.
    const auto wanted = [&](const CIniDocument& document, int slot, bool& port, bool& title, bool& device) {
        port =
            changed(&SSlotSetup::ports, slot, SlotPorts()) || !document.value(kSetup, slotKey("PORT", slot));
        title = changed(&SSlotSetup::titles, slot, SlotTitles()) ||
                !document.value(kSetup, slotKey("TITLE", slot));
        // As WriteSlotDevice: an empty device only clears a key that is there.
        device = changed(&SSlotSetup::devices, slot, SlotDevices()) &&
                 (!SlotDevices()[slot].isEmpty() || document.value(kSetup, slotKey("DEVICE", slot)));
        return port || title || device;
    };
    // This look at the file only settles whether a write is needed. The keys are chosen again
    // inside update(), from the document read under the file's lock, because the file may change
    // in between.
    const CIniDocument current = CIniDocument::load(SettingsPath());
    bool any = false;
    for (int slot = 0; slot < 4; ++slot) {
        bool port = false, title = false, device = false;
        any = wanted(current, slot, port, title, device) || any;
    }
    if (!any)
        return;
    settingsFile().update([&](CIniDocument& document) {
        for (int slot = 0; slot < 4; ++slot) {
            bool port = false, title = false, device = false;
            wanted(document, slot, port, title, device);
            if (port)
                document.setValue(kSetup, slotKey("PORT", slot), QString::number(SlotPorts()[slot]));
            if (title)
                document.setValue(kSetup, slotKey("TITLE", slot), SlotTitles()[slot]);
            if (device)
                document.setValue(kSetup, slotKey("DEVICE", slot), SlotDevices()[slot]);
        }
    });
    // Not reached when update() throws, so after a refused save the old snapshot stands and the
    // next save tries the same keys again.
    knownSlotSetup() = SSlotSetup{SettingsPath(), SlotPorts(), SlotTitles(), SlotDevices()};
}

// 0 cannot be mistaken for a port, since IsPort starts at 1.
int GetSlotPort(int slot) {
    return isSlot(slot) ? SlotPorts()[slot] : 0;
}

QString GetSlotTitle(int slot) {
    return isSlot(slot) ? SlotTitles()[slot] : QString();
}

float ReadPeriodMomentSec() {
    return readSingle(QStringLiteral("PERIOD_MOMENT_SEC"), 1.0f, OptionRange::IsAveragingPeriod);
}

// The float is written with 15 digits, so 0.2 reaches the file as 0.200000002980232 in the
// locale's notation; it reads back as the same float and still matches the list's 0.2. Ranges are
// applied on reading: a 0 stored here reads as 1.
void WritePeriodMomentSec(float seconds) {
    settingsFile().writeReal(kOptions, QStringLiteral("PERIOD_MOMENT_SEC"), seconds);
}

float ReadPeriodTemp() {
    return readSingle(QStringLiteral("PERIOD_TEMP"), 2.0f, OptionRange::IsTempPeriod);
}

void WritePeriodTemp(float seconds) {
    settingsFile().writeReal(kOptions, QStringLiteral("PERIOD_TEMP"), seconds);
}

bool ReadSoundOn() {
    return settingsFile().readBool(kOptions, QStringLiteral("SOUND_ON"), true);
}

void WriteSoundOn(bool on) {
    settingsFile().writeBool(kOptions, QStringLiteral("SOUND_ON"), on);
}

// A number outside 1..3 reads as code 1, the 1000 Hz filter.
std::int32_t ReadTypeFilter() {
    const std::int32_t code = settingsFile().readInt(kOptions, QStringLiteral("TYPE_FILTER"), 1);
    return OptionRange::IsFilterCode(code) ? code : 1;
}

void WriteTypeFilter(std::int32_t code) {
    settingsFile().writeInt(kOptions, QStringLiteral("TYPE_FILTER"), code);
}

bool ReadAddTochnost() {
    return settingsFile().readBool(kOptions, QStringLiteral("ADD_TOCHNOST"), false);
}

void WriteAddTochnost(bool on) {
    settingsFile().writeBool(kOptions, QStringLiteral("ADD_TOCHNOST"), on);
}

// The result is a float widened again, so 0.1 in the file comes back as about 0.1000000015.
double ReadMomentDiapazon() {
    return readSingle(QStringLiteral("MOMENT_DIAPAZON"), 60.0f, OptionRange::IsChartRange);
}

void WriteMomentDiapazon(double range) {
    settingsFile().writeReal(kOptions, QStringLiteral("MOMENT_DIAPAZON"), range);
}

double ReadFreqDiapazon() {
    return readSingle(QStringLiteral("FREQ_DIAPAZON"), 60.0f, OptionRange::IsChartRange);
}

void WriteFreqDiapazon(double range) {
    settingsFile().writeReal(kOptions, QStringLiteral("FREQ_DIAPAZON"), range);
}

double ReadPowerDiapazon() {
    return readSingle(QStringLiteral("POWER_DIAPAZON"), 60.0f, OptionRange::IsChartRange);
}

void WritePowerDiapazon(double range) {
    settingsFile().writeReal(kOptions, QStringLiteral("POWER_DIAPAZON"), range);
}

double ReadTimeDiapazon() {
    return readSingle(QStringLiteral("TIME_DIAPAZON"), 60.0f, OptionRange::IsTimeSpan);
}

void WriteTimeDiapazon(float seconds) {
    settingsFile().writeReal(kOptions, QStringLiteral("TIME_DIAPAZON"), seconds);
}

bool ReadNegativePower() {
    return settingsFile().readBool(kOptions, QStringLiteral("NEGATIVE_POWER"), false);
}

void WriteNegativePower(bool on) {
    settingsFile().writeBool(kOptions, QStringLiteral("NEGATIVE_POWER"), on);
}

// Only a number equal to 0 turns this off; text that is no number, such as "yes", gives the
// default, which is on.
bool ReadAskUnsaved() {
    return settingsFile().readBool(kOptions, QStringLiteral("ASK_UNSAVED"), true);
}

void WriteAskUnsaved(bool on) {
    settingsFile().writeBool(kOptions, QStringLiteral("ASK_UNSAVED"), on);
}

bool ReadReconnect() {
    return settingsFile().readBool(kOptions, QStringLiteral("RECONNECT"), false);
}

void WriteReconnect(bool on) {
    settingsFile().writeBool(kOptions, QStringLiteral("RECONNECT"), on);
}

// Both a missing key and a number outside 1..30 give the slot its own number: PORT3=31 reads as 3.
int ReadSlotPort(int slot) {
    const int port = settingsFile().readInt(kSetup, slotKey("PORT", slot), slot + 1);
    return OptionRange::IsPort(port) ? port : slot + 1;
}

// Touches neither SlotPorts() nor the snapshot. While slot 0 is unchanged in memory since the
// load, a PORT1 written here survives SaveSlotSetup; once it has been changed there, the save
// writes the value from memory over it.
void WriteSlotPort(int slot, int port) {
    settingsFile().writeInt(kSetup, slotKey("PORT", slot), port);
}

// The default title stands in only for a missing key; "TITLE2=" with nothing after it gives an
// empty title.
QString ReadSlotTitle(int slot) {
    return settingsFile().readString(kSetup, slotKey("TITLE", slot), defaultTitle(slot));
}

void WriteSlotTitle(int slot, const QString& title) {
    settingsFile().writeString(kSetup, slotKey("TITLE", slot), title);
}

QString ReadSlotDevice(int slot) {
    return settingsFile().readString(kSetup, slotKey("DEVICE", slot), QString()).trimmed();
}

// ReadSlotDevice returns the same empty text for a missing key and for one without a value, so
// clearing needs a probe of its own to tell them apart. A cleared key stays in the file with no
// value, and the port then falls back to the library's default unless the environment names a
// device.
void WriteSlotDevice(int slot, const QString& device) {
    const CIniFile file = settingsFile();
    const QString key = slotKey("DEVICE", slot);
    if (device.isEmpty()) {
        // Probe with a value no file holds: only a key that is there gets its value cleared.
        const QString absent = QStringLiteral("\x01absent");
        if (file.readString(kSetup, key, absent) == absent)
            return;
    }
    file.writeString(kSetup, key, device);
}

bool ReadStayOnTop() {
    return settingsFile().readBool(kCommon, QStringLiteral("STAY_ON_TOP"), false);
}

void WriteStayOnTop(bool on) {
    settingsFile().writeBool(kCommon, QStringLiteral("STAY_ON_TOP"), on);
}

// Without the key the number is 0, which selects English.
int ReadLangId() {
    return settingsFile().readInt(kCommon, QStringLiteral("lang_ID"), 0);
}

void WriteLangId(int id) {
    settingsFile().writeInt(kCommon, QStringLiteral("lang_ID"), id);
}
