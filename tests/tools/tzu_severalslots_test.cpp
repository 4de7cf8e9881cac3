// "momentrix-cli tzu" on the data file of a gearbox bench: every slot and the derived channels.
#include "core/datafile/csvexport.h"
#include "core/datafile/datafile.h"
#include "core/datafile/textexport.h"

#include "support/clirun.h"
#include "support/temphome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Builds a small data file of a gearbox measured on two slots and checks what the tzu subcommands
// info, export, csv and stats make of it. Gearbox fills the series through addPoint, SetUp saves
// the result before each test, and the tests run the command line on that path. Slots count from 0
// in the data and from 1 in what is printed. The points are chosen so that the derived values can
// be worked out by hand.
void addPoint(SExperimentData& data, int slot, double t, double torque, double speed, double power) {
    data.series[ChartSeries::kTorque + slot].append(t, torque);
    data.series[ChartSeries::kSpeed + slot].append(t, speed);
    data.series[ChartSeries::kPower + slot].append(t, power);
}

// The two records differ only in their id, which therefore shows whose record was printed.
SSensorInfo Sensor(std::int32_t id) {
    SSensorInfo s;
    s.SensorID = id;
    s.RatedValue = 2500;
    s.MaxSpeed = 3000;
    s.setTypeName(QStringLiteral("R58X"));
    return s;
}

// Input on slot 2, output on slot 1 (the pair need not follow the slot order); 94 %, ratio 3.5.
SExperimentData Gearbox() {
    SExperimentData data;
    data.header.StartTime = 46374.5859375;
    data.sensor = Sensor(1001);
    // The first of the further records belongs to slot 2; data.sensor is slot 1's.
    data.moreSensors[0] = Sensor(1002);
    data.pair = SSlotPair{1, 0};
    for (int j = 0; j < 4; ++j) {
        addPoint(data, 1, j, 100, 1400, 14000);
        // Against the input this gives speed ratio 1400 / 400 = 3.5, torque ratio 329 / 100 = 3.29
        // and efficiency 13160 / 14000 = 94 %. The last point drops to 12000 / 14000, about 85.71
        // %, so that the minimum and maximum differ. The output is read 0.01 later than the input,
        // so points have to be paired by nearness, not by equal times.
        addPoint(data, 0, j + 0.01, 329, 400, j == 3 ? 12000 : 13160);
    }
    return data;
}

QStringList Line(const QString& out, const QString& quantity) {
    // The tab after the name keeps "torque" from matching "torque 2" or "torque ratio". Without a
    // match the list is empty, and value() on it gives an empty string instead of reading out of
    // range.
    for (const QString& line : out.split(QLatin1Char('\n')))
        if (line.startsWith(quantity + QLatin1Char('\t')))
            return line.split(QLatin1Char('\t'));
    return {};
}

class TzuSeveralSlotsTest : public CTempHomeTest {
protected:
    void SetUp() override {
        path = home.file(QStringLiteral("gear.tzu"));
        ASSERT_TRUE(SaveDataFile(path, Gearbox(), SSensorInfo{}));
    }
    QString path;
};

} // namespace

TEST_F(TzuSeveralSlotsTest, InfoListsTheRecordOfEverySlotAndThePair) {
    const SCliRun text = RunCli({QStringLiteral("tzu"), QStringLiteral("info"), path});
    EXPECT_EQ(text.exitCode, 0) << text.err.toStdString();
    EXPECT_TRUE(text.out.contains(QStringLiteral("Sensor of slot 2:\n  SensorID: 1002\n")))
        << text.out.toStdString();
    EXPECT_TRUE(text.out.contains(QStringLiteral("Pair: input slot 2, output slot 1\n")));

    const SCliRun json =
        RunCli({QStringLiteral("tzu"), QStringLiteral("info"), path, QStringLiteral("--json")});
    EXPECT_EQ(json.exitCode, 0);
    const QJsonObject root = QJsonDocument::fromJson(json.out.toUtf8()).object();
    const QJsonArray slotSensors = root[QStringLiteral("SlotSensors")].toArray();
    // Only slot 2 appears here, slot 1's record not being repeated in the array.
    ASSERT_EQ(slotSensors.size(), 1);
    EXPECT_EQ(slotSensors[0][QStringLiteral("slot")].toInt(), 2);
    EXPECT_EQ(slotSensors[0][QStringLiteral("Sensor")][QStringLiteral("SensorID")].toInt(), 1002);
    EXPECT_EQ(root[QStringLiteral("Pair")][QStringLiteral("input")].toInt(), 2);
    EXPECT_EQ(root[QStringLiteral("Pair")][QStringLiteral("output")].toInt(), 1);
}

TEST_F(TzuSeveralSlotsTest, ExportAndCsvAreWhatTheProgramWrites) {
    const QString txt = home.file(QStringLiteral("gear.txt"));
    const SCliRun exported = RunCli({QStringLiteral("tzu"), QStringLiteral("export"), path, txt});
    EXPECT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    const QByteArray text = home.read(QStringLiteral("gear.txt"));
    EXPECT_TRUE(text.contains("Power2,W Efficiency,%      Ratio  TorqueRatio\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("        94.00     3.5000       3.2900\n"));

    const SCliRun csv = RunCli({QStringLiteral("tzu"), QStringLiteral("csv"), path});
    EXPECT_EQ(csv.exitCode, 0);
    const QStringList lines = csv.out.split(QStringLiteral("\r\n"));
    // A header and four rows of points; the check also guards the indexing below.
    ASSERT_GE(lines.size(), 5);
    EXPECT_TRUE(
        lines[0].endsWith(QStringLiteral(",Derived time,\"Efficiency, %\",Speed ratio,Torque ratio")));
    // The derived time is 0, the input slot's first time, and not the output's 0.01.
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(",0,94,3.5,3.29"))) << lines[1].toStdString();
}

TEST_F(TzuSeveralSlotsTest, StatsCoverEverySlotAndTheDerivedChannels) {
    // Russian writes a decimal comma, yet the table must keep the point, as the 3.5 below shows.
    const SCliRun run = RunCli({QStringLiteral("tzu"), QStringLiteral("stats"), path},
                               {EnvironmentWithLocale(QStringLiteral("ru_RU.UTF-8")), {}, 60000});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Slot 1 keeps its plain names; slot 2 is numbered.
    EXPECT_EQ(Line(run.out, QStringLiteral("torque")).value(1), QStringLiteral("329"));
    EXPECT_EQ(Line(run.out, QStringLiteral("torque 2")).value(1), QStringLiteral("100"));
    EXPECT_EQ(Line(run.out, QStringLiteral("speed 2")).value(5), QStringLiteral("4"));
    const QStringList efficiency = Line(run.out, QStringLiteral("efficiency, %"));
    // Name, five figures: field 1 is the minimum, field 2 the maximum and field 5 the number of
    // points. The size is asserted because those fields are indexed directly.
    ASSERT_EQ(efficiency.size(), 6) << run.out.toStdString();
    EXPECT_NEAR(efficiency[1].toDouble(), 12000.0 / 14000.0 * 100.0, 1e-4); // as the table rounds it
    EXPECT_DOUBLE_EQ(efficiency[2].toDouble(), 94.0);
    EXPECT_EQ(efficiency[5], QStringLiteral("4"));
    EXPECT_EQ(Line(run.out, QStringLiteral("speed ratio")).value(3), QStringLiteral("3.5"));
    EXPECT_FALSE(Line(run.out, QStringLiteral("torque ratio")).isEmpty());
    EXPECT_TRUE(Line(run.out, QStringLiteral("torque 3")).isEmpty()); // slot 3 was not measured
}
