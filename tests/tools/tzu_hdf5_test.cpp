// `momentrix-cli tzu hdf5` and the HDF5 writer behind it, read back with h5py and compared value for
// value with `tzu csv` and `tzu export` of the same data file.
#include "core/datafile/datafile.h"
#include "core/datafile/hdf5export.h"
#include "core/version/programversion.h"

#include "support/clirun.h"
#include "support/hdf5readback.h"
#include "support/temphome.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>

#include <cmath>

#include <unistd.h>

namespace {

SSensorInfo slotOneSensor() {
    SSensorInfo s;
    s.SensorID = 2412;
    s.RatedValue = 2500.0f;
    s.AdcFullScale = 3837;
    s.setTypeName(QStringLiteral("РВ31"));
    s.AccuracyClass = 0.1f;
    s.TempCoefGain = 0.00044f;
    s.ToothCount = 60;
    s.setTitle(QStringLiteral("Датчик крутящего момента"));
    s.setQuantityName(QStringLiteral("Крутящий момент"));
    s.setUnitText(QStringLiteral("Нм"));
    s.UnitScale = 1;
    return s;
}

// Slot 2's sensor: another unit, so its channels cannot borrow slot 1's.
SSensorInfo slotTwoSensor() {
    SSensorInfo s = slotOneSensor();
    s.SensorID = 3001;
    s.MaxSpeed = 3000;
    s.setQuantityName(QStringLiteral("Крутящий момент"));
    s.setUnitText(QStringLiteral("кНм"));
    s.UnitScale = 2;
    return s;
}

SExperimentData namedExperiment() {
    SExperimentData data;
    data.header.StartTime = 46374.5859375; // 18.12.2026 14:03:45
    data.header.Version = kDataFileVersion;
    data.sensor = slotOneSensor();
    // Titles distinct (and within the file's 15 bytes), so the reader finds each series in the CSV by its
    // title.
    const char* kinds[] = {"Момент", "Мощность", "Частота"};
    for (int i = 0; i < 12; ++i)
        data.series[static_cast<std::size_t>(i)].title =
            QStringLiteral("%1 %2").arg(QString::fromUtf8(kinds[i / 4])).arg(i % 4 + 1);
    data.series[ChartSeries::kMarker].title = QStringLiteral("Маркер");
    return data;
}

// Slots 1, 2 and 4 hold points, slot 3 none; slots 1 and 2 are the derived pair, slot 2 has its
// own record. Slot 1 is long enough for several chunks and several pieces written; slot 4's speed
// was read at other times than its torque and power.
SExperimentData fourSlotExperiment() {
    SExperimentData data = namedExperiment();
    const auto add = [&](int slot, std::size_t count, double step, double phase) {
        for (std::size_t j = 0; j < count; ++j) {
            const double t = 0.25 + step * static_cast<double>(j);
            const double torque = 1234.5 * std::sin(0.001 * static_cast<double>(j) + phase) - 17.25;
            const double speed = 1500.0 + 0.37 * static_cast<double>(j % 1000);
            data.series[static_cast<std::size_t>(ChartSeries::kTorque + slot)].append(t, torque);
            data.series[static_cast<std::size_t>(ChartSeries::kSpeed + slot)].append(t, speed);
            data.series[static_cast<std::size_t>(ChartSeries::kPower + slot)].append(t, torque * speed *
                                                                                            0.10471976);
        }
    };
    add(0, 140000, 0.005, 0.0);
    add(1, 1000, 0.2, 1.0);
    for (int j = 0; j < 7; ++j) {
        data.series[ChartSeries::kTorque + 3].append(0.5 * j, -0.125 * j);
        data.series[ChartSeries::kPower + 3].append(0.5 * j, -3.5e-7 * j);
        data.series[ChartSeries::kSpeed + 3].append(0.5 * j + 0.05, 1e6 + j);
    }
    data.series[ChartSeries::kMarker].append(1.0, 0.0);
    data.series[ChartSeries::kMarker].append(2.5, 0.0);
    data.moreSensors[0] = slotTwoSensor();
    data.pair = SSlotPair{0, 1};
    return data;
}

SSensorInfo fallbackSensor() {
    SSensorInfo s;
    s.setTypeName(QStringLiteral("Unknown"));
    s.setQuantityName(QStringLiteral("Крутящий момент"));
    s.setUnitText(QStringLiteral("Нм"));
    return s;
}

QJsonObject attrs(const QJsonObject& object) {
    return object[QStringLiteral("attrs")].toObject();
}

QJsonObject group(const QJsonObject& layout, const char* name) {
    return layout[QStringLiteral("groups")].toObject()[QLatin1String(name)].toObject();
}

QJsonObject dataset(const QJsonObject& layout, const char* groupName, const char* name) {
    return group(layout, groupName)[QStringLiteral("datasets")].toObject()[QLatin1String(name)].toObject();
}

QStringList keys(const QJsonObject& object) {
    QStringList names = object.keys();
    names.sort();
    return names;
}

class TzuHdf5Test : public CTempHomeTest {
protected:
    void SetUp() override { REQUIRE_HDF5_READER(); }

    QString writeDataFile(const SExperimentData& data, const QString& name = QStringLiteral("exp.tzu")) {
        const QString path = home.file(name);
        EXPECT_TRUE(SaveDataFile(path, data, fallbackSensor()));
        return path;
    }

    // The data file as HDF5, CSV and text through the command line, then read back and compared.
    Hdf5Readback convertAndReadBack(const QString& tzu) {
        const QString h5 = home.file(QStringLiteral("exp.h5"));
        const QString csv = home.file(QStringLiteral("exp.csv"));
        const QString txt = home.file(QStringLiteral("exp.txt"));
        for (const QStringList& args :
             {QStringList{"tzu", "hdf5", tzu, h5}, QStringList{"tzu", "csv", tzu, csv},
              QStringList{"tzu", "export", tzu, txt}}) {
            const SCliRun run = RunCli(args);
            EXPECT_EQ(run.exitCode, 0) << args.join(' ').toStdString() << ": " << run.err.toStdString();
        }
        return ReadHdf5Back(h5, csv, txt);
    }
};

// The writer's own behaviour, without a reader.
class Hdf5ExportTest : public CTempHomeTest {};

} // namespace

TEST_F(TzuHdf5Test, EveryValueOfFourSlotsReadsBackAsTheCsvAndTheTextExportHaveIt) {
    const Hdf5Readback back = convertAndReadBack(writeDataFile(fourSlotExperiment()));
    ASSERT_EQ(back.exitCode, 0) << back.errors.toStdString();
    const QJsonObject& layout = back.layout;

    // One group per slot that holds points, the markers, the derived pair; nothing for slot 3.
    EXPECT_EQ(keys(layout[QStringLiteral("groups")].toObject()),
              (QStringList{"derived", "markers", "slot1", "slot2", "slot4"}));
    EXPECT_EQ(keys(group(layout, "slot1")[QStringLiteral("datasets")].toObject()),
              (QStringList{"power", "speed", "time", "torque"}));
    EXPECT_EQ(attrs(group(layout, "slot4"))[QStringLiteral("slot")].toInt(), 4);

    // The experiment: start time in ISO 8601 and as held, the program's version; the data file
    // holds no averaging or filter, so none is claimed.
    const QJsonObject root = attrs(layout);
    EXPECT_EQ(root[QStringLiteral("format")].toString(), QStringLiteral("Momentrix experiment"));
    EXPECT_EQ(root[QStringLiteral("format_version")].toInt(), 1);
    EXPECT_EQ(root[QStringLiteral("start_time")].toString(), QStringLiteral("2026-12-18T14:03:45"));
    EXPECT_EQ(root[QStringLiteral("start_time_ole")].toDouble(), 46374.5859375);
    EXPECT_EQ(root[QStringLiteral("program_version")].toString(), GetFileVersionText());
    EXPECT_FALSE(root.contains(QStringLiteral("averaging")));
    EXPECT_FALSE(root.contains(QStringLiteral("filter")));

    // Quantities and units; the torque's are the sensor record's own.
    const QJsonObject torque = dataset(layout, "slot1", "torque");
    EXPECT_EQ(attrs(torque)[QStringLiteral("quantity")].toString(), QStringLiteral("Крутящий момент"));
    EXPECT_EQ(attrs(torque)[QStringLiteral("units")].toString(), QStringLiteral("Нм"));
    EXPECT_EQ(attrs(torque)[QStringLiteral("title")].toString(), QStringLiteral("Момент 1"));
    EXPECT_EQ(attrs(dataset(layout, "slot1", "speed"))[QStringLiteral("units")].toString(),
              QStringLiteral("rpm"));
    EXPECT_EQ(attrs(dataset(layout, "slot1", "power"))[QStringLiteral("units")].toString(),
              QStringLiteral("W"));
    EXPECT_EQ(attrs(dataset(layout, "slot1", "time"))[QStringLiteral("units")].toString(),
              QStringLiteral("s"));
    // Slot 2 has its own record and unit; slot 4 has none and takes the experiment's.
    EXPECT_EQ(attrs(dataset(layout, "slot2", "torque"))[QStringLiteral("units")].toString(),
              QStringLiteral("кНм"));
    EXPECT_EQ(attrs(group(layout, "slot2")[QStringLiteral("groups")]
                        .toObject()[QStringLiteral("sensor")]
                        .toObject())[QStringLiteral("SensorID")]
                  .toInt(),
              3001);
    EXPECT_EQ(attrs(dataset(layout, "slot4", "torque"))[QStringLiteral("units")].toString(),
              QStringLiteral("Нм"));
    EXPECT_TRUE(group(layout, "slot4")[QStringLiteral("groups")].toObject().isEmpty());

    // The derived channels of the pair, over the input slot's times.
    EXPECT_EQ(attrs(group(layout, "derived"))[QStringLiteral("input_slot")].toInt(), 1);
    EXPECT_EQ(attrs(group(layout, "derived"))[QStringLiteral("output_slot")].toInt(), 2);
    EXPECT_EQ(keys(group(layout, "derived")[QStringLiteral("datasets")].toObject()),
              (QStringList{"efficiency", "speed_ratio", "time", "torque_ratio"}));
    EXPECT_EQ(attrs(dataset(layout, "derived", "efficiency"))[QStringLiteral("units")].toString(),
              QStringLiteral("%"));
    EXPECT_EQ(dataset(layout, "derived", "time")[QStringLiteral("shape")].toArray(), (QJsonArray{140000}));
    // Slot 2 is read five times a second, slot 1 two hundred: most rows find no point of slot 2
    // near enough and are blank (NaN), the others hold values.
    const int efficiencies = dataset(layout, "derived", "efficiency")[QStringLiteral("finite")].toInt();
    EXPECT_GT(efficiencies, 0);
    EXPECT_LT(efficiencies, 140000);

    // Storage: float32, chunked, shuffled and deflated.
    EXPECT_EQ(torque[QStringLiteral("dtype")].toString(), QStringLiteral("<f4"));
    EXPECT_EQ(torque[QStringLiteral("shape")].toArray(), (QJsonArray{140000}));
    EXPECT_EQ(torque[QStringLiteral("chunks")].toArray(), (QJsonArray{65536}));
    EXPECT_EQ(torque[QStringLiteral("compression")].toString(), QStringLiteral("gzip"));
    EXPECT_TRUE(torque[QStringLiteral("shuffle")].toBool());
    EXPECT_EQ(dataset(layout, "slot2", "torque")[QStringLiteral("chunks")].toArray(), (QJsonArray{1000}));

    // One time for channels read together; one of its own for a channel read at other times.
    EXPECT_EQ(attrs(dataset(layout, "slot4", "torque"))[QStringLiteral("time")].toString(),
              QStringLiteral("time"));
    EXPECT_EQ(attrs(dataset(layout, "slot4", "power"))[QStringLiteral("time")].toString(),
              QStringLiteral("time"));
    EXPECT_EQ(attrs(dataset(layout, "slot4", "speed"))[QStringLiteral("time")].toString(),
              QStringLiteral("speed_time"));

    // The sensor record of slot 1, field by field in its own types.
    const QJsonObject sensor = attrs(
        group(layout, "slot1")[QStringLiteral("groups")].toObject()[QStringLiteral("sensor")].toObject());
    EXPECT_EQ(sensor[QStringLiteral("SensorID")].toInt(), 2412);
    EXPECT_EQ(sensor[QStringLiteral("RatedValue")].toDouble(), 2500.0);
    EXPECT_EQ(sensor[QStringLiteral("AdcFullScale")].toInt(), 3837);
    EXPECT_EQ(sensor[QStringLiteral("TypeName")].toString(), QStringLiteral("РВ31"));
    EXPECT_EQ(sensor[QStringLiteral("ToothCount")].toInt(), 60);
    EXPECT_EQ(sensor[QStringLiteral("AccuracyClass")].toDouble(), static_cast<double>(0.1f));
    EXPECT_EQ(sensor[QStringLiteral("Title")].toString(), QStringLiteral("Датчик крутящего момента"));
    EXPECT_EQ(sensor[QStringLiteral("UnitText")].toString(), QStringLiteral("Нм"));
    EXPECT_EQ(sensor.size(), 24);
}

TEST_F(TzuHdf5Test, AnEmptyExperimentHasTheExperimentsAttributesAndNoGroup) {
    const Hdf5Readback back = convertAndReadBack(writeDataFile(namedExperiment()));
    ASSERT_EQ(back.exitCode, 0) << back.errors.toStdString();
    EXPECT_TRUE(back.layout[QStringLiteral("groups")].toObject().isEmpty());
    EXPECT_EQ(attrs(back.layout)[QStringLiteral("start_time")].toString(),
              QStringLiteral("2026-12-18T14:03:45"));
}

TEST_F(TzuHdf5Test, AFailedWriteKeepsThePreviousFileAndSaysWhy) {
    const QString tzu = writeDataFile(fourSlotExperiment());
    const QString out = home.file(QStringLiteral("exp.h5"));
    home.write(QStringLiteral("exp.h5"), "the previous file");

    // The disk fills up (a file-size limit stands for it): the file is far larger than 64 KiB.
    const QStringList limited{QStringLiteral("-c"),
                              QStringLiteral("trap '' XFSZ; ulimit -f 64; exec \"$0\" \"$@\""),
                              BuildDir() + QStringLiteral("/momentrix-cli"),
                              QStringLiteral("tzu"),
                              QStringLiteral("hdf5"),
                              tzu,
                              out};
    QProcess process;
    process.start(QStringLiteral("bash"), limited);
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 1);
    const QString said = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(said.contains(QStringLiteral("cannot write")) &&
                said.contains(QStringLiteral("File too large")))
        << said.toStdString();
    EXPECT_EQ(home.read(QStringLiteral("exp.h5")), QByteArray("the previous file"));
    // Nor is a temporary left beside it.
    EXPECT_EQ(QDir(home.dir()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp")),
              QStringList());

    // A folder that is not there is said so.
    const SCliRun missing = RunCli({"tzu", "hdf5", tzu, home.file(QStringLiteral("no/such/exp.h5"))});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("No such file or directory")))
        << missing.err.toStdString();
}

TEST_F(TzuHdf5Test, ALinkAnotherUserPlantedIsNotFollowed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a link to another user";
    const QString tzu = writeDataFile(fourSlotExperiment());
    const QString elsewhere = home.file(QStringLiteral("elsewhere.h5"));
    home.write(QStringLiteral("elsewhere.h5"), "someone else's file");
    const QString link = home.file(QStringLiteral("exp.h5"));
    ASSERT_TRUE(QFile::link(elsewhere, link));
    ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), 65534, 65534), 0);
    const SCliRun run = RunCli({"tzu", "hdf5", tzu, link});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("refusing to follow the symbolic link")))
        << run.err.toStdString();
    EXPECT_EQ(home.read(QStringLiteral("elsewhere.h5")), QByteArray("someone else's file"));
}

TEST_F(TzuHdf5Test, TheAveragingAndTheFilterAreWrittenWhenTheyAreKnown) {
    // What the window knows of an experiment it measured, which a data file does not hold.
    Hdf5Extras extras;
    extras.averagingSeconds = 0.5;
    extras.filterCode = 2;
    const QString h5 = home.file(QStringLiteral("extras.h5"));
    ASSERT_TRUE(ExportHdf5(h5, fourSlotExperiment(), extras));
    const Hdf5Readback back = ReadHdf5Back(h5);
    ASSERT_EQ(back.exitCode, 0) << back.errors.toStdString();
    const QJsonObject root = attrs(back.layout);
    EXPECT_EQ(root[QStringLiteral("averaging")].toDouble(), 0.5);
    EXPECT_EQ(root[QStringLiteral("filter")].toString(), QStringLiteral("100 Hz"));
    EXPECT_EQ(root[QStringLiteral("filter_code")].toInt(), 2);
}

TEST_F(Hdf5ExportTest, AnAbandonedExportKeepsThePreviousFile) {
    const QString h5 = home.file(QStringLiteral("exp.h5"));
    home.write(QStringLiteral("exp.h5"), "the previous file");
    qint64 last = 0;
    qint64 all = 0;
    const CStatus status = ExportHdf5(h5, fourSlotExperiment(), {}, [&](qint64 done, qint64 total) {
        last = done;
        all = total;
        return done < total / 2;
    });
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), QStringLiteral("cancelled"));
    EXPECT_GE(last, all / 2);
    EXPECT_LT(last, all);
    EXPECT_EQ(home.read(QStringLiteral("exp.h5")), QByteArray("the previous file"));
    EXPECT_EQ(QDir(home.dir()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp")),
              QStringList());
}
