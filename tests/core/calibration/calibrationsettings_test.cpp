/*
 * Checks loading and saving of the calibration settings, two port numbers and two decimal texts,
 * in the registry store of a temporary home. Each load also reports whether the store existed. A
 * value that is absent or out of range falls back to its own default, without affecting the
 * others.
 */
#include "core/calibration/calibrationsettings.h"

#include <QFile>

#include "core/platform/registry.h"
#include "support/temphome.h"

namespace {

TEST(CalibrationSettings, WithNoKeyTheDefaultsUseTheLocaleSeparator) {
    for (const auto& [locale, zero, lever] :
         {std::tuple{QLocale(QLocale::Russian, QLocale::Russia), "0,0", "1,0"},
          std::tuple{QLocale(QLocale::English, QLocale::UnitedStates), "0.0", "1.0"}}) {
        // A new home for each locale gives an empty store and sets the decimal separator before
        // the defaults are built.
        CTempHome home(locale);
        const SLoadedCalibrationSettings loaded = LoadCalibrationSettings();
        EXPECT_EQ(loaded.source, CalibrationSettingsSource::Defaults);
        EXPECT_EQ(loaded.settings.comPortL, 1);
        EXPECT_EQ(loaded.settings.comPortR, 2);
        EXPECT_EQ(loaded.settings.nolDatchika, QLatin1String(zero));
        EXPECT_EQ(loaded.settings.dlinaRychaga, QLatin1String(lever));
        EXPECT_FALSE(CRegistryKey::exists()); // loading creates nothing
    }
}

TEST(CalibrationSettings, SavedValuesComeBackAndAbsentOnesTakeTheirDefaults) {
    CTempHome home;
    {
        // The key lives in its own block, so it is closed before the load opens the store again.
        CRegistryKey key = CRegistryKey::openOrCreate();
        key.writeInt(QStringLiteral("ComPortR"), 7);
        ASSERT_TRUE(key.flush());
    }
    SLoadedCalibrationSettings loaded = LoadCalibrationSettings();
    EXPECT_EQ(loaded.source, CalibrationSettingsSource::Registry);
    // Only the right port was written, so the other three values must be defaults although the
    // source is Registry.
    EXPECT_EQ(loaded.settings.comPortL, 1);
    EXPECT_EQ(loaded.settings.comPortR, 7);
    EXPECT_EQ(loaded.settings.nolDatchika, QStringLiteral("0,0"));

    // The order is left port, right port, zero, lever length. All four differ from the defaults,
    // so a value that was not saved would show.
    ASSERT_TRUE(SaveCalibrationSettings({5, 6, QStringLiteral("0,25"), QStringLiteral("1,5")}));
    loaded = LoadCalibrationSettings();
    EXPECT_EQ(loaded.settings.comPortL, 5);
    EXPECT_EQ(loaded.settings.comPortR, 6);
    EXPECT_EQ(loaded.settings.nolDatchika, QStringLiteral("0,25"));
    EXPECT_EQ(loaded.settings.dlinaRychaga, QStringLiteral("1,5"));
}

// A damaged or planted store: each value out of its range keeps its default.
TEST(CalibrationSettings, ValuesOutOfRangeTakeTheirDefaults) {
    CTempHome home;
    home.write(QStringLiteral("registry.ini"),
               QByteArray("[General]\nComPortL=-2147483648\nComPortR=101\nNolDatchika=") +
                   QByteArray(100000, '9') + "\nDlinaRychaga=\"1\\x1b[2J\"\n");
    const SLoadedCalibrationSettings loaded = LoadCalibrationSettings();
    // The source tells that the store exists, not that its values were usable: here all four are
    // refused, among them a text of 100000 digits and one with an escape character.
    EXPECT_EQ(loaded.source, CalibrationSettingsSource::Registry);
    EXPECT_EQ(loaded.settings.comPortL, 1);
    EXPECT_EQ(loaded.settings.comPortR, 2);
    EXPECT_EQ(loaded.settings.nolDatchika, QStringLiteral("0,0"));
    EXPECT_EQ(loaded.settings.dlinaRychaga, QStringLiteral("1,0"));
}

} // namespace
