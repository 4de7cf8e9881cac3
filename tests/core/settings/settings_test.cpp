/*
 * Checks the program's settings from the text in Settings.INI up to the options record and the
 * slot arrays in memory. A read function fetches one key and gives its default for a value that is
 * missing, unreadable or out of range. The load functions fill the shared record and arrays from
 * the file, and the write functions change single keys in it. ProgramOptions(), SlotPorts() and
 * SlotTitles() give access to state that outlives a test, so a test that relies on them sets or
 * loads them first. Saving the slot setup depends on the load before it, because keys not changed
 * in memory since then must not undo changes made in the file.
 */
#include "core/settings/settings.h"

#include <optional>

#include <QDir>

#include <gtest/gtest.h>

#include "core/platform/applocale.h"
#include "core/settings/settingswriteerror.h"
#include "support/temphome.h"

namespace {

class SettingsTest : public CTempHomeTest {
protected:
    void writeSettings(const QByteArray& bytes) { home.write(QStringLiteral("Settings.INI"), bytes); }
    QByteArray settings() const { return home.read(QStringLiteral("Settings.INI")); }
};

TEST(ProgramOptionsRecord, HoldsThePreLoadValues) {
    // These are the values in force until a load has run, and they are not the defaults of missing
    // keys: MomentDiapazon is 2500 here but 60 after a load without a file.
    const SProgramOptions o;
    EXPECT_EQ(o.PeriodMomentSec, 0.0f);
    EXPECT_EQ(o.PeriodTemp, 0.0f);
    EXPECT_EQ(o.TypeFilter, 0);
    EXPECT_FALSE(o.AddTochnost);
    EXPECT_EQ(o.MomentDiapazon, 2500.0);
    EXPECT_EQ(o.FreqDiapazon, 1200.0);
    EXPECT_EQ(o.PowerDiapazon, 3600.0);
    EXPECT_EQ(o.TimeDiapazon, 60.0);
    EXPECT_TRUE(o.NegativePower);
    // The chart controller takes the four ranges as one block.
    EXPECT_EQ(&o.FreqDiapazon, &o.MomentDiapazon + 1);
    // The four ranges have to stay neighbouring doubles in the order moment, frequency, power,
    // time. A member put between them or moved would make a reader of the block take the wrong
    // range.
    EXPECT_EQ(&o.TimeDiapazon, &o.MomentDiapazon + 3);
}

TEST_F(SettingsTest, FreshStartWithoutSettingsFile) {
    // The record is set back first, so that values left by an earlier test cannot pass for loaded
    // ones. Each period, for example, has to move from 0 to its default.
    ProgramOptions() = SProgramOptions{};
    // Starts without a value, which tells a callback that was never called from one called with
    // false.
    std::optional<bool> sound;
    LoadProgramOptions([&sound](bool on) { sound = on; });
    const SProgramOptions& o = ProgramOptions();
    EXPECT_EQ(o.PeriodMomentSec, 1.0f);
    EXPECT_EQ(o.PeriodTemp, 2.0f);
    EXPECT_EQ(sound, true);
    EXPECT_EQ(o.TypeFilter, 1);
    EXPECT_FALSE(o.AddTochnost);
    EXPECT_EQ(o.MomentDiapazon, 60.0);
    EXPECT_EQ(o.FreqDiapazon, 60.0);
    EXPECT_EQ(o.PowerDiapazon, 60.0);
    EXPECT_EQ(o.TimeDiapazon, 60.0);
    EXPECT_FALSE(o.NegativePower);

    // No default port is 9 and no default title is empty, so the checks below prove that the load
    // filled every slot.
    SlotPorts() = {9, 9, 9, 9};
    SlotTitles() = {};
    LoadSlotSetup();
    EXPECT_EQ(SlotPorts(), (std::array<int, 4>{1, 2, 3, 4}));
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(SlotTitles()[slot], QStringLiteral("Sensor %1").arg(slot + 1));
    EXPECT_EQ(ReadLangId(), 0);
    EXPECT_FALSE(QFile::exists(SettingsPath())); // reading alone creates nothing
}

TEST_F(SettingsTest, LoadsAcceptedOddValuesAsTheyAre) {
    // Section and first key are in lower case on purpose, as names are found whatever their case.
    writeSettings("[options]\r\n"
                  "period_moment_sec=8\r\n"
                  "PERIOD_TEMP=2,5\r\n"
                  "SOUND_ON=abc\r\n"
                  "TYPE_FILTER=7\r\n"
                  "ADD_TOCHNOST=2\r\n"
                  "MOMENT_DIAPAZON=0,1\r\n"
                  "FREQ_DIAPAZON=1E300\r\n"
                  "POWER_DIAPAZON=-5\r\n"
                  "TIME_DIAPAZON=0.5\r\n"
                  "NEGATIVE_POWER=1\r\n");
    // Starts as the opposite of the default, so true can only come from the callback.
    bool sound = false;
    LoadProgramOptions([&sound](bool on) { sound = on; });
    const SProgramOptions& o = ProgramOptions();
    EXPECT_EQ(o.PeriodMomentSec, 8.0f);
    EXPECT_EQ(o.PeriodTemp, 2.5f);
    EXPECT_TRUE(sound);         // unreadable: the default
    EXPECT_EQ(o.TypeFilter, 1); // no code of the list: the default
    EXPECT_TRUE(o.AddTochnost);
    EXPECT_EQ(o.MomentDiapazon, static_cast<double>(0.1f)); // through single precision
    EXPECT_EQ(o.FreqDiapazon, 60.0);                        // beyond single precision: the default
    EXPECT_EQ(o.PowerDiapazon, 60.0);                       // no full scale: the default
    EXPECT_EQ(o.TimeDiapazon, 60.0);                        // a point under a comma locale does not convert
    EXPECT_TRUE(o.NegativePower);
}

// Each value outside its range reads as the key's default, the one next to it as written.
TEST_F(SettingsTest, HostileValuesReadAsTheDefault) {
    struct Case {
        const char* line;
        double (*read)();
        double expected;
    };
    // The table calls its readers through one function pointer type that returns double. Lambdas
    // without captures convert to such a pointer, which lets the float and int readers stand
    // beside the range readers.
    const auto period = [] { return static_cast<double>(ReadPeriodMomentSec()); };
    const auto temp = [] { return static_cast<double>(ReadPeriodTemp()); };
    const auto filter = [] { return static_cast<double>(ReadTypeFilter()); };
    const auto port = [] { return static_cast<double>(ReadSlotPort(0)); };
    // Accepted values stand next to refused ones to mark the limits: port 30 is kept and 31 gives
    // 1. The limits differ by key, as a power range of 1000000000 is accepted while a time range
    // of 2000000 is not. A period has to be one the list offers, so 3 gives the default although
    // it is a sensible number.
    const Case cases[] = {
        {"[Options]\r\nTIME_DIAPAZON=-60", ReadTimeDiapazon, 60.0},
        {"[Options]\r\nTIME_DIAPAZON=0", ReadTimeDiapazon, 60.0},
        {"[Options]\r\nTIME_DIAPAZON=2000000", ReadTimeDiapazon, 60.0},
        {"[Options]\r\nTIME_DIAPAZON=3600", ReadTimeDiapazon, 3600.0},
        {"[Options]\r\nMOMENT_DIAPAZON=3,4e38", ReadMomentDiapazon, 60.0},
        {"[Options]\r\nMOMENT_DIAPAZON=nan", ReadMomentDiapazon, 60.0},
        {"[Options]\r\nMOMENT_DIAPAZON=5000", ReadMomentDiapazon, 5000.0},
        {"[Options]\r\nFREQ_DIAPAZON=-1", ReadFreqDiapazon, 60.0},
        {"[Options]\r\nPOWER_DIAPAZON=inf", ReadPowerDiapazon, 60.0},
        {"[Options]\r\nPOWER_DIAPAZON=1000000000", ReadPowerDiapazon, 1e9},
        {"[Options]\r\nPERIOD_MOMENT_SEC=3", period, 1.0},
        {"[Options]\r\nPERIOD_MOMENT_SEC=-0,2", period, 1.0},
        {"[Options]\r\nPERIOD_MOMENT_SEC=1e30", period, 1.0},
        {"[Options]\r\nPERIOD_MOMENT_SEC=10", period, 10.0},
        {"[Options]\r\nPERIOD_TEMP=0", temp, 2.0},
        {"[Options]\r\nPERIOD_TEMP=-inf", temp, 2.0},
        {"[Options]\r\nPERIOD_TEMP=86400", temp, 2.0},
        {"[Options]\r\nPERIOD_TEMP=4", temp, 4.0},
        {"[Options]\r\nTYPE_FILTER=0", filter, 1.0},
        {"[Options]\r\nTYPE_FILTER=4", filter, 1.0},
        {"[Options]\r\nTYPE_FILTER=-2147483648", filter, 1.0},
        {"[Options]\r\nTYPE_FILTER=3", filter, 3.0},
        {"[Setup]\r\nPORT1=-1", port, 1.0},
        {"[Setup]\r\nPORT1=0", port, 1.0},
        {"[Setup]\r\nPORT1=31", port, 1.0},
        {"[Setup]\r\nPORT1=2147483647", port, 1.0},
        {"[Setup]\r\nPORT1=30", port, 30.0},
    };
    for (const Case& c : cases) {
        writeSettings(QByteArray(c.line) + "\r\n");
        EXPECT_EQ(c.read(), c.expected) << c.line;
    }
    // The options record takes what the readers give, so the options dialog shows what is in force.
    writeSettings("[Options]\r\nTIME_DIAPAZON=-60\r\nPERIOD_MOMENT_SEC=3\r\nTYPE_FILTER=9\r\n");
    // The callback for the sound setting may be left out.
    LoadProgramOptions();
    EXPECT_EQ(ProgramOptions().TimeDiapazon, 60.0);
    EXPECT_EQ(ProgramOptions().PeriodMomentSec, 1.0f);
    EXPECT_EQ(ProgramOptions().TypeFilter, 1);
    SlotPorts() = {9, 9, 9, 9};
    writeSettings("[Setup]\r\nPORT1=-1\r\nPORT2=99\r\nPORT3=7\r\n");
    LoadSlotSetup();
    // Each port falls back to the default of its own slot: -1 gives 1 for slot 1, 99 gives 2 for
    // slot 2, 7 is kept, and the missing PORT4 gives 4.
    EXPECT_EQ(SlotPorts(), (std::array<int, 4>{1, 2, 7, 4}));
}

TEST_F(SettingsTest, SlotSetupReadsPerKeyDefaults) {
    writeSettings(
        "[Setup]\r\nPORT1=5\r\nPORT2=x\r\nTITLE1=\r\nTITLE2=Стенд\r\nTITLE3=A very long title here\r\n");
    // The file's own bytes are Windows-1251.
    writeSettings(settings().replace("\xd0\xa1\xd1\x82\xd0\xb5\xd0\xbd\xd0\xb4", "\xd1\xf2\xe5\xed\xe4"));
    LoadSlotSetup();
    EXPECT_EQ(SlotPorts(), (std::array<int, 4>{5, 2, 3, 4}));
    // TITLE1 stands in the file with nothing after the equals sign, so the title is empty. The
    // default text is used only for a missing key, as for slot 4 below.
    EXPECT_EQ(SlotTitles()[0], QString());
    EXPECT_EQ(SlotTitles()[1], QStringLiteral("Стенд"));
    EXPECT_EQ(SlotTitles()[2], QStringLiteral("A very long title here"));
    EXPECT_EQ(SlotTitles()[3], QStringLiteral("Sensor 4"));
}

TEST_F(SettingsTest, SlotAccessOutsideTheFourSlots) {
    SlotPorts() = {7, 8, 9, 10};
    SlotTitles() = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
    EXPECT_EQ(GetSlotPort(0), 7);
    EXPECT_EQ(GetSlotPort(3), 10);
    // Slots are counted from 0, so 4 is the first one outside. The 0 returned cannot be taken for
    // a port from the file, since reading accepts 1 to 30.
    EXPECT_EQ(GetSlotPort(4), 0);
    EXPECT_EQ(GetSlotPort(-1), 0);
    EXPECT_EQ(GetSlotTitle(1), QStringLiteral("b"));
    EXPECT_EQ(GetSlotTitle(7), QString());
    EXPECT_EQ(GetSlotTitle(-1), QString());
}

TEST_F(SettingsTest, SaveSlotSetupWritesAllEightKeysInOrder) {
    SlotPorts() = {1, 2, 3, 4};
    SlotTitles() = {QStringLiteral("Sensor 1"), QStringLiteral("Sensor 2"), QStringLiteral("Sensor 3"),
                    QStringLiteral("Sensor 4")};
    SaveSlotSetup();
    // The values equal what missing keys would read as, and still all of them are written to the
    // new file. Port and title alternate slot by slot.
    EXPECT_EQ(settings(), QByteArray("[Setup]\r\nPORT1=1\r\nTITLE1=Sensor 1\r\nPORT2=2\r\nTITLE2=Sensor 2\r\n"
                                     "PORT3=3\r\nTITLE3=Sensor 3\r\nPORT4=4\r\nTITLE4=Sensor 4\r\n"));
}

TEST_F(SettingsTest, SingleKeyWriteKeepsTheRestOfAHandEditedFile) {
    const QByteArray before = "; bench 3\n[Options]\nTYPE_FILTER = 1 \nSOUND_ON=1\n\n[Common]\nlang_ID=1\n";
    writeSettings(before);
    WriteTypeFilter(2);
    WritePeriodMomentSec(0.2f);
    WriteLangId(0);
    // The type filter keeps the spaces around its value, and lang_ID keeps its spelling. The
    // period had no line yet, so it is added after the last entry of [Options], before the blank
    // line, and with the bare LF the file uses.
    EXPECT_EQ(
        settings(),
        QByteArray("; bench 3\n[Options]\nTYPE_FILTER = 2 \nSOUND_ON=1\nPERIOD_MOMENT_SEC=0,200000002980232"
                   "\n\n[Common]\nlang_ID=0\n"));
    EXPECT_EQ(ReadTypeFilter(), 2);
    // The long decimal text narrows to the same float that was written, so an exact comparison
    // holds and the period is still recognised as one of the list.
    EXPECT_EQ(ReadPeriodMomentSec(), 0.2f);
    EXPECT_EQ(ReadLangId(), 0);
}

TEST_F(SettingsTest, EveryOptionRoundTrips) {
    WritePeriodMomentSec(0.5f);
    WritePeriodTemp(4.0f);
    WriteSoundOn(false);
    WriteTypeFilter(3);
    WriteAddTochnost(true);
    // 2500.25 and 1200 have exact single-precision forms and come back unchanged. The 0.1 below
    // has none, so it comes back as the nearest float although the file holds 0,1.
    WriteMomentDiapazon(2500.25);
    WriteFreqDiapazon(1200.0);
    WritePowerDiapazon(0.1);
    WriteTimeDiapazon(30.0f);
    WriteNegativePower(true);
    // Slot index 2 is the third slot, kept under PORT3 and TITLE3.
    WriteSlotPort(2, 17);
    WriteSlotTitle(2, QStringLiteral("Стенд 3"));
    WriteLangId(2);
    EXPECT_EQ(ReadPeriodMomentSec(), 0.5f);
    EXPECT_EQ(ReadPeriodTemp(), 4.0f);
    EXPECT_FALSE(ReadSoundOn());
    EXPECT_EQ(ReadTypeFilter(), 3);
    EXPECT_TRUE(ReadAddTochnost());
    EXPECT_EQ(ReadMomentDiapazon(), 2500.25);
    EXPECT_EQ(ReadFreqDiapazon(), 1200.0);
    EXPECT_EQ(ReadPowerDiapazon(), static_cast<double>(0.1f)); // written whole, read through single
    EXPECT_EQ(ReadTimeDiapazon(), 30.0);
    EXPECT_TRUE(ReadNegativePower());
    EXPECT_EQ(ReadSlotPort(2), 17);
    EXPECT_EQ(ReadSlotTitle(2), QStringLiteral("Стенд 3"));
    EXPECT_EQ(ReadLangId(), 2);
    EXPECT_TRUE(settings().contains("POWER_DIAPAZON=0,1\r\n"));
}

TEST_F(SettingsTest, RealWrittenWithACommaReadsAsTheDefaultUnderAPointLocale) {
    WritePeriodMomentSec(0.5f);
    EXPECT_TRUE(settings().contains("PERIOD_MOMENT_SEC=0,5\r\n"));
    // Only the locale changes here, the file still holds 0,5. Under a decimal point that text no
    // longer converts, so the read gives 1 second until the value is written again in the new
    // format.
    AppLocale::set(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(ReadPeriodMomentSec(), 1.0f);
    WritePeriodMomentSec(0.5f);
    EXPECT_EQ(ReadPeriodMomentSec(), 0.5f);
    EXPECT_TRUE(settings().contains("PERIOD_MOMENT_SEC=0.5\r\n"));
}

TEST_F(SettingsTest, RefusedWriteStopsTheActionAtThatWrite) {
    // Settings.INI is a folder: nothing can be written there.
    ASSERT_TRUE(QDir(home.dir()).mkdir(QStringLiteral("Settings.INI")));
    SlotPorts() = {5, 6, 7, 8};
    try {
        // The error has to reach the caller and must not be swallowed, otherwise a lost save would
        // look like a successful one.
        SaveSlotSetup();
        FAIL() << "no error";
    } catch (const CSettingsWriteError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Unable to write to ") + QDir::toNativeSeparators(SettingsPath()));
    }
    EXPECT_EQ(SlotPorts(), (std::array<int, 4>{5, 6, 7, 8})); // memory stays as it was
    // A write of a single key reports the failure in the same way as the save of all slots.
    EXPECT_THROW(WriteLangId(1), CSettingsWriteError);
}

TEST_F(SettingsTest, PathFollowsTheProgramDirectory) {
    EXPECT_EQ(SettingsPath(), home.file(QStringLiteral("Settings.INI")));
    // Creating a second home moves the program directory. The path has to be worked out at each
    // call, since one kept from the first call would still point into the old folder.
    CTempHome other;
    EXPECT_EQ(SettingsPath(), other.file(QStringLiteral("Settings.INI")));
}

} // namespace

namespace {

TEST_F(SettingsTest, SavingTheSlotSetupKeepsKeysAnotherProgramChangedSinceTheLoad) {
    writeSettings("[Setup]\r\nPORT1=1\r\nTITLE1=Sensor 1\r\nPORT2=2\r\nTITLE2=Sensor 2\r\n");
    LoadSlotSetup();
    // Meanwhile the command line names a device for slot 2 and moves slot 1 to port 9...
    WriteSlotDevice(1, QStringLiteral("/dev/ttyUSB5"));
    WriteSlotPort(0, 9);
    // ...and this program renames slot 3.
    SlotTitles()[2] = QStringLiteral("Стенд 3");
    // The save has to tell changes in memory from changes in the file. PORT1 was loaded as 1 and
    // not set in memory since, so the 9 now in the file stays. The title of slot 3 differs from
    // the loaded one and is written. The device name is not among the eight keys a save handles.
    SaveSlotSetup();
    EXPECT_EQ(ReadSlotDevice(1), QStringLiteral("/dev/ttyUSB5"));
    EXPECT_EQ(ReadSlotPort(0), 9);
    EXPECT_EQ(ReadSlotTitle(2), QStringLiteral("Стенд 3"));
    // A key this program changed too is its own again.
    SlotPorts()[0] = 4;
    SaveSlotSetup();
    // Memory now holds 4 where 1 was loaded, so this counts as a change made here and replaces the
    // 9 in the file.
    EXPECT_EQ(ReadSlotPort(0), 4);
    EXPECT_EQ(ReadSlotDevice(1), QStringLiteral("/dev/ttyUSB5"));
}

TEST_F(SettingsTest, SavingAnUnchangedSlotSetupLeavesTheFileAsItIs) {
    // All eight keys are present, so there is none for the save to add. The comment line, the
    // spaces in "PORT1 = 3" and the bare LF line ends would each show a file that was rebuilt
    // instead of left alone.
    const QByteArray before =
        "; by hand\n[Setup]\nPORT1 = 3\nTITLE1=a\nPORT2=2\nTITLE2=b\nPORT3=3\nTITLE3=c\n"
        "PORT4=4\nTITLE4=d\n";
    writeSettings(before);
    LoadSlotSetup();
    SaveSlotSetup();
    EXPECT_EQ(settings(), before);
}

} // namespace
