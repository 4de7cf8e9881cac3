/*
 * Checks the text that names a sensor in the calibration table: type, hyphen, rated torque, space,
 * sensor ID. The torque follows the locale set by the temporary home, so one sensor gets different
 * keys under different decimal separators.
 */
#include "core/calibration/calibrationkey.h"

#include "core/sensors/sensorparams.h"
#include "support/temphome.h"

namespace {

// The defaults go in first, because setting them after the three assignments could overwrite the
// values under test.
SSensorInfo sensor(const QString& type, float rated, std::int32_t id) {
    SSensorInfo r;
    CSensorParams::SetDefaults(r);
    r.setTypeName(type);
    r.RatedValue = rated;
    r.SensorID = id;
    return r;
}

TEST(CalibrationKey, RatedTorqueBelowOneHasOneDecimalWithTheLocaleSeparator) {
    CTempHome home; // Russian: decimal comma
    EXPECT_EQ(BuildCalibrationKey(sensor(QStringLiteral("Q63"), 0.5f, 19950)),
              QStringLiteral("Q63-0,5 19950"));
    EXPECT_EQ(BuildCalibrationKey(sensor(QStringLiteral("РВ31"), 200, 2412)),
              QStringLiteral("РВ31-200 2412"));
}

TEST(CalibrationKey, PointLocaleWritesAPoint) {
    CTempHome home(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(BuildCalibrationKey(sensor(QStringLiteral("Q63"), 0.5f, 19950)),
              QStringLiteral("Q63-0.5 19950"));
}

TEST(CalibrationKey, IsTheNameAsTypedNotMadeSafeForAPath) {
    CTempHome home;
    EXPECT_EQ(BuildCalibrationKey(sensor(QStringLiteral("A/B"), 10, 7)), QStringLiteral("A/B-10 7"));
}

} // namespace
