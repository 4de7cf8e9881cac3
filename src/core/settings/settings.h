#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include <QString>

// The options of section "Options" the rest of the program works with. Written by
// LoadProgramOptions, the options dialog and the main window's quick controls; read by the
// measurement control, the conversion, the indicators and the chart controller.
struct SProgramOptions {
    float PeriodMomentSec = 0.0f; // torque averaging period, seconds
    float PeriodTemp = 0.0f;      // temperature averaging period, seconds
    std::int32_t TypeFilter = 0;  // 1 = 1000 Hz, 2 = 100 Hz, 3 = no filter; others handed on as they are
    bool AddTochnost = false;     // one more decimal digit on the indicators
    // The chart controller takes these four as one block: keep them together and in this order.
    double MomentDiapazon = 2500.0;
    double FreqDiapazon = 1200.0;
    double PowerDiapazon = 3600.0;
    double TimeDiapazon = 60.0;
    bool NegativePower = true;
};

// The process-wide record; holds the values above until the first LoadProgramOptions.
SProgramOptions& ProgramOptions();

// COM port number and chart title of each sensor slot; initially 1..4 and "Sensor 1".."Sensor 4".
std::array<int, 4>& SlotPorts();
std::array<QString, 4>& SlotTitles();
// The serial device each slot's port number opens ("DEVICE"n of "Setup"); empty: the library's own
// choice for that number. Initially empty.
std::array<QString, 4>& SlotDevices();

// Settings.INI in the program directory, worked out anew on every call.
QString SettingsPath();

// Reads every "Options" key into ProgramOptions(); SOUND_ON goes to enableSound (the sound alert's
// switch, which is not part of the record). Reals pass through single precision on the way.
void LoadProgramOptions(const std::function<void(bool)>& enableSound = {});

// "Setup": PORTn and TITLEn of the four slots into / out of SlotPorts() and SlotTitles(), and
// DEVICEn into / out of SlotDevices().
void LoadSlotSetup();
// One write of the file for the keys whose values differ from what LoadSlotSetup (or the last
// save) saw in this Settings.INI, and for PORTn and TITLEn the file lacks, so a key another program
// changed meanwhile is kept; nothing is written when there is nothing to write. Throws
// CSettingsWriteError when the write is refused.
void SaveSlotSetup();

// The slot's port or title; 0 or the empty text for a slot outside 0..3.
int GetSlotPort(int slot);
QString GetSlotTitle(int slot);

// The ranges a value read from the file must lie in (docs/formats.md); a value outside, like one
// that does not convert, reads as the key's default.
namespace OptionRange {
inline constexpr double kMaxChartRange = 1e9;  // torque, speed, power full scale
inline constexpr double kMaxTimeSpan = 1e6;    // seconds per page, some eleven days
inline constexpr double kMinTempPeriod = 1;    // the temperature period is whole seconds
inline constexpr double kMaxTempPeriod = 3600; // an hour
inline constexpr int kMaxPort = 30;            // as the port setup dialog offers
bool IsAveragingPeriod(double seconds);        // one of the lists' seven periods
bool IsTempPeriod(double seconds);
bool IsFilterCode(std::int32_t code); // 1, 2 or 3
bool IsChartRange(double range);      // above 0, at most kMaxChartRange
bool IsTimeSpan(double seconds);      // above 0, at most kMaxTimeSpan
bool IsPort(int port);                // 1 .. kMaxPort
} // namespace OptionRange

// Single-key operations. Each opens Settings.INI, does one access and closes it; a write throws
// CSettingsWriteError when refused.
float ReadPeriodMomentSec();
void WritePeriodMomentSec(float seconds);
float ReadPeriodTemp();
void WritePeriodTemp(float seconds);
bool ReadSoundOn();
void WriteSoundOn(bool on);
std::int32_t ReadTypeFilter();
void WriteTypeFilter(std::int32_t code);
bool ReadAddTochnost();
void WriteAddTochnost(bool on);
double ReadMomentDiapazon(); // through single precision
void WriteMomentDiapazon(double range);
double ReadFreqDiapazon();
void WriteFreqDiapazon(double range);
double ReadPowerDiapazon();
void WritePowerDiapazon(double range);
double ReadTimeDiapazon();
void WriteTimeDiapazon(float seconds);
bool ReadNegativePower();
void WriteNegativePower(bool on);
// ASK_UNSAVED: whether "Новый", "Открыть..." and a new start ask before discarding an experiment
// whose readings were never saved; on when the file gives no value (0 turns the question off).
bool ReadAskUnsaved();
void WriteAskUnsaved(bool on);
// RECONNECT: whether a measurement whose link failed keeps its experiment and opens the port again
// every 2 s until the same sensor answers, then measures on into the same experiment. Off by default.
bool ReadReconnect();
void WriteReconnect(bool on);

// "PORT"n and "TITLE"n with n = slot + 1.
int ReadSlotPort(int slot);
void WriteSlotPort(int slot, int port);
QString ReadSlotTitle(int slot);
void WriteSlotTitle(int slot, const QString& title);
// "DEVICE"n: missing reads as empty; an empty device is written only over a key that exists, so a
// file that never named a device stays as it was.
QString ReadSlotDevice(int slot);
void WriteSlotDevice(int slot, const QString& device);

// "STAY_ON_TOP" of section "Common": the main window stays on top of other windows; off by default.
bool ReadStayOnTop();
void WriteStayOnTop(bool on);

// Interface language number of section "Common": 1 is Russian, anything else English.
int ReadLangId();
void WriteLangId(int id);
