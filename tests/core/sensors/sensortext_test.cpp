/*
 * Checks the text form of sensor records in both directions: records go out through
 * FormatSensorText and come back through ParseSensorTable, and hand-written tables show what the
 * parser fills in and what it refuses. The last test ties the shipped sensors.dat to its text
 * source and to the records CSensorParams builds from the IDs, so a change to one of them has to
 * be carried into the others. A parse result holds either the records or an error text, so it is
 * tested before it is dereferenced.
 */
#include "core/sensors/sensortext.h"

#include "core/sensors/sensorparams.h"
#include "support/temphome.h"

#include <QFile>

TEST(SensorText, FormatThenParseGivesTheSameRecord) {
    SSensorInfo r;
    CSensorParams::BuildFromId(
        [] {
            SSensorIdInfo info;
            CSensorParams::DecodeId(1695, info);
            return info;
        }(),
        r, SUnitWords{});
    // -0.125 has an exact binary form and 1e-7 has none, so the pair checks the sign as well as a
    // tiny value that must be read back to the very same float.
    r.ZeroOffset = -0.125f;
    r.TempCoefZero = 1e-7f;
    // The formatter gives only the keys; the section line is added here because the parser refuses
    // a key outside a section.
    const QString text = QStringLiteral("[sensor]\n") + FormatSensorText(r);
    const auto parsed = ParseSensorTable(text);
    ASSERT_TRUE(parsed) << parsed.error().toStdString();
    ASSERT_EQ(parsed->size(), 1);
    EXPECT_EQ(parsed->front(), r);
}

TEST(SensorText, FloatsPrintAsTheirShortestText) {
    // Floats just below 1000 lie about 0.00006 apart, so this one needs all eight digits: 999.9999
    // would read back as its neighbour.
    EXPECT_EQ(FloatText(999.99994f), QStringLiteral("999.99994"));
    EXPECT_EQ(FloatText(0.1f), QStringLiteral("0.1"));
    EXPECT_EQ(FloatText(0.00044f), QStringLiteral("0.00044"));
    EXPECT_EQ(FloatText(2500.0f), QStringLiteral("2500"));
}

TEST(SensorText, RecordsStartFromDefaultsAndDeriveTheCoefficient) {
    const auto parsed =
        ParseSensorTable(QStringLiteral("# comment\n[sensor]\nSensorID = 7\nRatedValue = 500\n"
                                        "\n[sensor]\nSensorID = 8\nCoefficient = 0.5\n"));
    ASSERT_TRUE(parsed) << parsed.error().toStdString();
    ASSERT_EQ(parsed->size(), 2);
    EXPECT_EQ(parsed->at(0).typeName(), QStringLiteral("Unknown"));
    // The first record gives no coefficient, so it is derived from the rated value: 500 / 3837 is
    // about 0.1303. The second record's own 0.5 takes precedence, and in both the factory value
    // follows the result.
    EXPECT_EQ(parsed->at(0).Coefficient, static_cast<float>(500.0 / 3837.0));
    EXPECT_EQ(parsed->at(0).FactoryCoefficient, parsed->at(0).Coefficient);
    EXPECT_EQ(parsed->at(1).Coefficient, 0.5f);
    EXPECT_EQ(parsed->at(1).FactoryCoefficient, 0.5f);
}

TEST(SensorText, MistakesNameTheirLine) {
    // Each text holds one mistake, paired with the start of the expected error. Lines count from 1
    // and include the section line.
    const std::pair<const char*, const char*> cases[] = {
        {"SensorID = 1\n", "line 1"},
        {"[sensor]\nBogus = 1\n", "line 2"},
        {"[sensor]\nSensorID = x\n", "line 2"},
        {"[sensor]\nSensorID = 1\nSensorID = 2\n", "line 3"},
        {"[sensor]\nTypeName = ABCDEFGHIJKL\n", "line 2"},
        {"[sensor]\nTitle = 日本\n", "line 2"},
        {"[sensor]\nNonRotating = 300\n", "line 2"},
        {"[sensor]\nno equals sign\n", "line 2"},
    };
    for (const auto& [text, line] : cases) {
        const auto parsed = ParseSensorTable(QString::fromUtf8(text));
        ASSERT_FALSE(parsed) << text;
        EXPECT_TRUE(parsed.error().startsWith(QString::fromLatin1(line))) << parsed.error().toStdString();
    }
}

TEST(ShippedSensorTable, IsBuiltFromItsSource) {
    CTempHome home;
    home.copyShipped(QStringLiteral("sensors.dat"));
    QFile source(SourceDir() + QStringLiteral("/data/source/sensors.txt"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const auto parsed = ParseSensorTable(QString::fromUtf8(source.readAll()));
    ASSERT_TRUE(parsed) << parsed.error().toStdString();

    CSensorParams params;
    // The equal count is asserted first because the loop uses one index for both tables.
    ASSERT_EQ(params.count(), parsed->size());
    ASSERT_GE(params.count(), 5);
    ASSERT_LE(params.count(), 10);
    int force = 0;
    int rotating = 0;
    for (int i = 0; i < params.count(); ++i) {
        const SSensorInfo& r = params.slot(i);
        EXPECT_EQ(r, parsed->at(i));
        force += r.ForceSensor;
        rotating += r.NonRotating == 0 ? 1 : 0;
        // Every entry agrees with what its ID says.
        SSensorIdInfo info;
        ASSERT_TRUE(CSensorParams::DecodeId(r.SensorID, info)) << r.SensorID;
        SSensorInfo built;
        CSensorParams::BuildFromId(info, built, SUnitWords{});
        EXPECT_EQ(r.typeName(), built.typeName()) << r.SensorID;
        EXPECT_EQ(r.RatedValue, built.RatedValue) << r.SensorID;
        EXPECT_EQ(r.ToothCount, built.ToothCount) << r.SensorID;
        EXPECT_EQ(r.SpeedMeasureTime, built.SpeedMeasureTime) << r.SensorID;
        EXPECT_EQ(r.NonRotating, built.NonRotating) << r.SensorID;
        EXPECT_EQ(r.ForceSensor, built.ForceSensor) << r.SensorID;
        EXPECT_EQ(r.unitText(), built.unitText()) << r.SensorID;
        EXPECT_EQ(r.UnitScale, built.UnitScale) << r.SensorID;
        EXPECT_EQ(r.title(), built.title()) << r.SensorID;
    }
    EXPECT_EQ(force, 1);
    EXPECT_GE(rotating, 3);
}
