// Experiments of several sensors in the data file and the exports; one-sensor files stay as they were.
#include "core/datafile/csvexport.h"
#include "core/datafile/datafile.h"
#include "core/datafile/derivedrows.h"
#include "core/datafile/slottrailer.h"
#include "core/datafile/textexport.h"
#include "core/platform/oledate.h"
#include "datafile_fixture.h"
#include "support/temphome.h"

#include <QBuffer>
#include <QFile>

#include <cstring>

namespace {

QByteArray fixture(const char* name) {
    QFile file(SourceDir() + QStringLiteral("/tests/core/datafile/fixtures/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

QByteArray textOf(const SExperimentData& data) {
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    EXPECT_TRUE(WriteTextExport(out, FromOleDate(data.header.StartTime), data));
    return bytes;
}

QByteArray csvOf(const SExperimentData& data) {
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    EXPECT_TRUE(WriteCsv(out, data));
    return bytes;
}

// QBuffer needs a non-const array, hence the copy. It is a local that outlives the buffer, and the
// loaded data is returned by value.
SLoadedDataFile read(const QByteArray& bytes) {
    QByteArray copy = bytes;
    QBuffer in(&copy);
    in.open(QIODevice::ReadOnly);
    return ReadDataFile(in);
}

SDataFileOutline outline(const QByteArray& bytes) {
    QByteArray copy = bytes;
    QBuffer in(&copy);
    in.open(QIODevice::ReadOnly);
    return ReadDataFileOutline(in);
}

// Each quantity has its own run of series indexed by slot, so slot 1's torque is series kTorque +
// 1. The three values are stored as given. Power is not computed from torque and speed, which lets
// a test pick an efficiency freely.
void addPoint(SExperimentData& data, int slot, double t, double torque, double speed, double power) {
    data.series[ChartSeries::kTorque + slot].append(t, torque);
    data.series[ChartSeries::kSpeed + slot].append(t, speed);
    data.series[ChartSeries::kPower + slot].append(t, power);
}

// A gearbox: slot 0 the input (a sensor rated 2500 N·m at 3000 rpm, so efficiency needs 7854 W
// at least), slot 1 the output, 10 ms later on its own clock, and one point shorter.
SExperimentData Gearbox() {
    // The sample without points still carries a sensor record, which the next line relies on when
    // it changes the speed.
    SExperimentData data = SampleExperiment(0);
    data.sensor->MaxSpeed = 3000;
    SSensorInfo output = SampleSensorRecord();
    output.SensorID = 2413;
    data.moreSensors[0] = output;
    data.pair = SSlotPair{0, 1};
    addPoint(data, 0, 0.0, 100, 1400, 14000);
    // The rated power is 2500 × 3000 × 2π / 60, about 785400 W, and one percent of it is 7854 W.
    // At 1000 W the efficiency is left out, while the speed and torque ratios of this row are
    // still given.
    addPoint(data, 0, 0.5, 100, 1400, 1000); // input power under 1 % of the rated: no efficiency
    addPoint(data, 0, 1.0, 100, 1400, 14000);
    // Against the input at 0.0 this gives 13160 / 14000 = 94 % efficiency, a speed ratio of 1400 /
    // 400 = 3.5 and a torque ratio of 329 / 100 = 3.29.
    addPoint(data, 1, 0.01, 329, 400, 13160);
    addPoint(data, 1, 0.51, 329, 400, 940);
    return data;
}

const char kGearboxColumns[] =
    " Time1,s Moment1,Nm    Freq1,rpm       Power1,W  Time2,s Moment2,Nm    Freq2,rpm"
    "       Power2,W Efficiency,%      Ratio  TorqueRatio\n\n";
// In the last row slot 1 has no third point, so its group is dashes. The derived columns are blank
// too: the nearest output point, 0.51, lies 0.49 s from 1.000, more than half of the 0.5 s step.
const char kGearboxRows[] =
    "   0.000      100.0       1400.0        14000.0    0.010      329.0        400.0        13160.0"
    "        94.00     3.5000       3.2900\n"
    "   0.500      100.0       1400.0         1000.0    0.510      329.0        400.0          940.0"
    "            -     3.5000       3.2900\n"
    "   1.000      100.0       1400.0        14000.0        -          -            -              -"
    "            -          -            -\n";

} // namespace

class SeveralSlotsTest : public CTempHomeTest {};

// The stored fixtures are the reference for data file, text and CSV. A change to any byte of the
// one-sensor output fails here, even if the program could still read the result back.
TEST_F(SeveralSlotsTest, AOneSlotExperimentIsWrittenByteForByteAsBefore) {
    const SExperimentData data = SampleExperiment(7);
    const QString path = home.file(QStringLiteral("one.tzu"));
    ASSERT_TRUE(SaveDataFile(path, data, DefaultSensorRecord()));
    EXPECT_EQ(home.read(QStringLiteral("one.tzu")), fixture("oneslot.tzu"));
    ASSERT_TRUE(ExportText(home.file(QStringLiteral("one.txt")), data));
    EXPECT_EQ(home.read(QStringLiteral("one.txt")), fixture("oneslot.txt"));
    EXPECT_EQ(csvOf(data), fixture("oneslot.csv"));
    // A pair whose output slot was not measured changes nothing in the exports.
    SExperimentData paired = data;
    // The pair names slot 1 as the output, but no points were added there. Naming a pair is
    // therefore not enough to bring in the extra group or the derived columns.
    paired.pair = SSlotPair{0, 1};
    EXPECT_EQ(textOf(paired), fixture("oneslot.txt"));
    EXPECT_EQ(csvOf(paired), fixture("oneslot.csv"));
}

TEST_F(SeveralSlotsTest, ATodaysFileReadsWithoutTrailer) {
    const SLoadedDataFile loaded = read(fixture("oneslot.tzu"));
    EXPECT_EQ(loaded.end, LoadEnd::Complete);
    EXPECT_FALSE(loaded.data.pair);
    // With no trailer at the end, the pair and all three further sensor records must stay unset
    // rather than being filled with defaults.
    EXPECT_FALSE(loaded.data.moreSensors[0] || loaded.data.moreSensors[1] || loaded.data.moreSensors[2]);
    EXPECT_EQ(loaded.data.series[ChartSeries::kTorque].count(), 7u);
}

TEST_F(SeveralSlotsTest, SlotRecordsAndThePairFollowTheBlocksAndReadBack) {
    const SExperimentData data = Gearbox();
    const QString path = home.file(QStringLiteral("gear.tzu"));
    ASSERT_TRUE(SaveDataFile(path, data, DefaultSensorRecord()));
    const QByteArray bytes = home.read(QStringLiteral("gear.tzu"));

    // The blocks are those of a one-sensor file; the trailer comes after them.
    SExperimentData plain = data;
    // Clearing the pair and the further sensors leaves a file without a trailer, though the series
    // of slot 1 are still in the data. Its bytes are what the full file must begin with.
    plain.pair.reset();
    plain.moreSensors = {};
    ASSERT_TRUE(SaveDataFile(home.file(QStringLiteral("plain.tzu")), plain, DefaultSensorRecord()));
    const QByteArray blocks = home.read(QStringLiteral("plain.tzu"));
    // The size check comes first, so the two checks below compare a whole prefix and a tail of
    // exactly one trailer.
    ASSERT_EQ(bytes.size(), blocks.size() + static_cast<qsizetype>(kSlotTrailerSize));
    EXPECT_TRUE(bytes.startsWith(blocks));
    EXPECT_TRUE(bytes.mid(blocks.size()).startsWith("MXSLOTS1"));

    const SLoadedDataFile loaded = read(bytes);
    EXPECT_EQ(loaded.end, LoadEnd::Complete);
    EXPECT_EQ(loaded.data.pair, data.pair);
    EXPECT_EQ(loaded.data.moreSensors, data.moreSensors);
    for (int i = 0; i < ChartSeries::kCount; ++i)
        EXPECT_EQ(loaded.data.series[i].xy, data.series[i].xy) << i;
    EXPECT_EQ(textOf(loaded.data), textOf(data));

    // The outline is read by a separate function, so it has to find the same trailer and report
    // the same pair and sensors as the full read.
    const SDataFileOutline shape = outline(bytes);
    EXPECT_EQ(shape.end, LoadEnd::Complete);
    EXPECT_EQ(shape.pair, data.pair);
    EXPECT_EQ(shape.moreSensors, data.moreSensors);
}

// The trailer is damaged one field at a time. A wrong mark or a short trailer loses everything in
// it, whereas a bad pair or a bad presence value loses that item alone. The experiment itself must
// load as complete in each case.
TEST_F(SeveralSlotsTest, HostileTrailersAreIgnoredOrPartlyTaken) {
    SExperimentData data = Gearbox();
    // Slots 1 and 3 are filled and slot 2 is left empty, so the cases can tell an absent record
    // from a neighbour that was wrongly dropped or shifted.
    data.moreSensors[2] = SampleSensorRecord();
    ASSERT_TRUE(SaveDataFile(home.file(QStringLiteral("gear.tzu")), data, DefaultSensorRecord()));
    const QByteArray good = home.read(QStringLiteral("gear.tzu"));
    const qsizetype at = good.size() - static_cast<qsizetype>(kSlotTrailerSize);
    // Overwrites four bytes at an offset counted from the start of the trailer. As the cases use
    // it, the mark takes bytes 0 to 7, the pair's input slot is at 8, its output slot at 12, and
    // the slot records start at 16, 216 bytes apart, each opening with its presence value. The
    // copy detaches when written to, so the good bytes stay intact for the next case.
    const auto patched = [&](qsizetype offset, std::int32_t value) {
        QByteArray bytes = good;
        std::memcpy(bytes.data() + at + offset, &value, 4);
        return bytes;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        bool pair;
        bool slot1, slot2, slot3;
    };
    // Changing the last of the mark's eight characters is enough to make the whole trailer
    // unknown.
    QByteArray otherMark = good;
    otherMark[at + 7] = '2';
    // The pair {0, 0} is refused because input and output must differ, and 7 and -1 because they
    // are no slots. Presence is accepted as 1 for a record, and other values such as 2 or -1 count
    // as no record. Offset 16 + 216 × 2 = 448 is the presence of slot 3.
    const Case cases[] = {
        {"whole", good, true, true, false, true},
        {"another mark", otherMark, false, false, false, false},
        {"cut short", good.left(good.size() - 1), false, false, false, false},
        {"only the mark", good.left(at + 8), false, false, false, false},
        {"bytes after it", good + "garbage", true, true, false, true},
        {"pair of one slot", patched(12, 0), false, true, false, true},
        {"pair beyond the slots", patched(8, 7), false, true, false, true},
        {"negative pair", patched(8, -1), false, true, false, true},
        {"presence 2", patched(16, 2), true, false, false, true},
        {"presence -1", patched(16 + 216 * 2, -1), true, true, false, false},
    };
    for (const Case& c : cases) {
        const SLoadedDataFile loaded = read(c.bytes);
        EXPECT_EQ(loaded.end, LoadEnd::Complete) << c.name;
        EXPECT_EQ(loaded.data.pair.has_value(), c.pair) << c.name;
        EXPECT_EQ(loaded.data.moreSensors[0].has_value(), c.slot1) << c.name;
        EXPECT_EQ(loaded.data.moreSensors[1].has_value(), c.slot2) << c.name;
        EXPECT_EQ(loaded.data.moreSensors[2].has_value(), c.slot3) << c.name;
        // The outline must judge a damaged trailer as the full read does, or the two would
        // describe one file differently.
        const SDataFileOutline shape = outline(c.bytes);
        EXPECT_EQ(shape.pair.has_value(), c.pair) << c.name;
        EXPECT_EQ(shape.moreSensors[2].has_value(), c.slot3) << c.name;
    }
}

TEST_F(SeveralSlotsTest, TextExportHasAGroupPerMeasuredSlotAndTheDerivedColumns) {
    const SExperimentData data = Gearbox();
    // The part of the header above the column titles is shared with a one-slot export, so it is
    // taken from one. The cut is at that export's own title line, which the grouped export
    // replaces with numbered columns.
    const QByteArray header = textOf(SampleExperiment(0));
    const QByteArray common = header.left(header.indexOf(" Time,sec"));
    EXPECT_EQ(textOf(data).toStdString(), (common + kGearboxColumns + kGearboxRows).toStdString());

    // Without a pair: the groups alone.
    SExperimentData unpaired = data;
    unpaired.pair.reset();
    const QByteArray text = textOf(unpaired);
    EXPECT_FALSE(text.contains("Efficiency"));
    EXPECT_TRUE(
        text.endsWith("   1.000      100.0       1400.0        14000.0        -          -            -"
                      "              -\n"))
        << text.toStdString();

    // A slot of torque points only was not measured: no group.
    SExperimentData stray = data;
    // Index kTorque + 3 is the torque of slot 3. Its speed and power series stay empty, so the
    // slot has no complete point and the output must not change at all.
    stray.series[ChartSeries::kTorque + 3].append(0.0, 5.0);
    EXPECT_EQ(textOf(stray), textOf(data));
}

TEST_F(SeveralSlotsTest, CsvAddsTheDerivedColumnsWithEmptyBlanks) {
    const QByteArray csv = csvOf(Gearbox());
    // Lines end in CRLF, so splitting at the line feed leaves a carriage return on each line. The
    // expected endings include it.
    const QList<QByteArray> lines = csv.split('\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[0].endsWith(",Derived time,\"Efficiency, %\",Speed ratio,Torque ratio\r"))
        << lines[0].toStdString();
    // Unlike the text export, the values are written in their shortest form, 94 and not 94.00, and
    // a blank is an empty field between commas instead of a dash.
    EXPECT_TRUE(lines[1].endsWith(",0,94,3.5,3.29\r")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(",0.5,,3.5,3.29\r")) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].endsWith(",1,,,\r")) << lines[3].toStdString();
}

// Input points lie 1 s apart, so an output point may be up to 0.5 s away. With 1000 W going in,
// the efficiency in percent is the output power divided by ten, which shows directly which output
// point was chosen.
TEST(DerivedRowsTest, TheOutputsNearestPointWithinHalfAStepIsTaken) {
    SExperimentData data;
    data.pair = SSlotPair{1, 0}; // the input on slot 1
    for (int j = 0; j < 5; ++j)
        addPoint(data, 1, j * 1.0, 10, 100, 1000);
    // Output points: just before 0, late for 1 (0.6 away: none), two near 2 (the nearer counts),
    // none near 3, exactly at 4.
    addPoint(data, 0, -0.2, 5, 50, 500);
    addPoint(data, 0, 1.6, 6, 60, 600);
    addPoint(data, 0, 1.9, 7, 70, 700);
    // For time 2 the candidates are 0.4, 0.1 and 0.05 s away, and this one wins: 800 / 1000 = 80
    // %. For time 3 it is 0.95 s away and the point at 4.0 is 1 s away, so neither is taken.
    addPoint(data, 0, 2.05, 8, 80, 800);
    addPoint(data, 0, 4.0, 9, 25, 900);
    CDerivedRows rows(data, *data.pair);
    ASSERT_EQ(rows.count(), 5u);
    const std::optional<double> expected[5] = {50.0, std::nullopt, 80.0, std::nullopt, 90.0};
    for (std::size_t j = 0; j < 5; ++j) {
        EXPECT_EQ(rows.time(j), static_cast<float>(j));
        EXPECT_EQ(rows.at(j).efficiency, expected[j]) << j;
    }
    // The speed ratio is input over output, 100 / 25, and the efficiency is output over input.
    EXPECT_EQ(rows.at(4).speedRatio, 4.0);
    EXPECT_EQ(rows.at(5), SDerivedValues{}); // past the end: blank
}

// A single input point defines no step, so there is no half step to limit the search. The output
// point 30 s away is taken and gives 900 / 1000 = 90 %.
TEST(DerivedRowsTest, OneInputPointTakesTheNearestOutputAndNaNTimesGiveBlanks) {
    SExperimentData data;
    addPoint(data, 0, 0.0, 10, 100, 1000);
    addPoint(data, 2, 30.0, 20, 50, 900);
    CDerivedRows rows(data, SSlotPair{0, 2});
    EXPECT_EQ(rows.at(0).efficiency, 90.0);

    SExperimentData nan;
    addPoint(nan, 0, std::numeric_limits<double>::quiet_NaN(), 10, 100, 1000);
    addPoint(nan, 0, 1.0, 10, 100, 1000);
    // The sole output point has no usable time. Row 0 fails on its own NaN time, and row 1, whose
    // time is valid, must also stay blank because nothing can be called near it.
    addPoint(nan, 1, std::numeric_limits<double>::quiet_NaN(), 20, 50, 900);
    CDerivedRows nanRows(nan, SSlotPair{0, 1});
    EXPECT_EQ(nanRows.at(0), SDerivedValues{});
    EXPECT_EQ(nanRows.at(1), SDerivedValues{});
    // Without any output point nothing is derived.
    SExperimentData lonely;
    addPoint(lonely, 0, 0.0, 10, 100, 1000);
    EXPECT_EQ(CDerivedRows(lonely, SSlotPair{0, 1}).at(0), SDerivedValues{});
}
