// The experiment as a document, without any window: readings into its series, the unsaved flag, a
// save that opens again equal, and the journal attached to it.
#include "core/session/experiment.h"
#include "core/journal/journalfile.h"
#include "core/sensors/sensorparams.h"
#include "core/session/journalkeeper.h"
#include "core/session/livereadings.h"
#include "support/temphome.h"

#include <gtest/gtest.h>

namespace {

// Starts from the defaults and then sets an ID of its own, by which the save tests tell this
// record from a default one.
SSensorInfo SampleSensor() {
    SSensorInfo sensor;
    CSensorParams::SetDefaults(sensor);
    sensor.SensorID = 4711;
    sensor.RatedValue = 200;
    return sensor;
}

// Readings whose times and values a data file's 32-bit reals hold exactly.
void AddReadings(CExperiment& experiment, int slot, int count) {
    // For example, i = 3 gives time 0.75, torque 13.5, power 300 and speed 1497. Being exact in 32
    // bits, such values can be compared with == after a save and an open.
    for (int i = 0; i < count; ++i)
        experiment.addReading(slot, 0.25 * i, 10.5 + i, 100.0 * i, 1500.0 - i);
}

// Copies a series out of its chunked storage so that whole series compare with ==. The series must
// exist, since line() gives null for an index out of range.
std::vector<Chart::SPoint> PointsOf(const CExperiment& experiment, int series) {
    std::vector<Chart::SPoint> points;
    const Chart::CChunkedPoints& line = experiment.line(series)->points();
    for (std::size_t i = 0; i < line.size(); ++i)
        points.push_back(line.point(i));
    return points;
}

class ExperimentTest : public CTempHomeTest {
protected:
    void SetUp() override {
        sensor = SampleSensor();
        // Only slot 0 gets a record. The sensor is filled first because begin() receives its
        // address.
        experiment.begin(46000.5, {&sensor, nullptr, nullptr, nullptr});
    }

    SSensorInfo sensor;
    CExperiment experiment;
};

} // namespace

TEST_F(ExperimentTest, AReadingGoesToItsSlotsThreeSeriesAndMakesTheExperimentUnsaved) {
    EXPECT_FALSE(experiment.unsaved());
    EXPECT_TRUE(experiment.empty());
    // Slot 2 was begun without a record, and its readings are still taken.
    experiment.addReading(2, 0.5, 12.0, 300.0, 900.0);
    EXPECT_TRUE(experiment.unsaved());
    // Going through every series also catches a point that landed in a wrong one.
    for (int series = 0; series < CExperiment::kSeriesCount; ++series) {
        const std::vector<Chart::SPoint> points = PointsOf(experiment, series);
        if (series == Chart::TorqueSeries(2))
            EXPECT_EQ(points, (std::vector<Chart::SPoint>{{0.5, 12.0}}));
        else if (series == Chart::PowerSeries(2))
            EXPECT_EQ(points, (std::vector<Chart::SPoint>{{0.5, 300.0}}));
        else if (series == Chart::SpeedSeries(2))
            EXPECT_EQ(points, (std::vector<Chart::SPoint>{{0.5, 900.0}}));
        else
            EXPECT_TRUE(points.empty()) << series;
    }
    // No such slot: nothing changes.
    experiment.addReading(4, 1.0, 1.0, 1.0, 1.0);
    experiment.addReading(-1, 1.0, 1.0, 1.0, 1.0);
    EXPECT_EQ(experiment.line(Chart::TorqueSeries(2))->points().size(), 1u);
    // One past the last index gives null, not a line.
    EXPECT_EQ(experiment.line(CExperiment::kSeriesCount), nullptr);
}

TEST_F(ExperimentTest, AClearForgetsTheReadingsAndTheRecordsButKeepsTheHeader) {
    AddReadings(experiment, 0, 5);
    ASSERT_NE(experiment.slotSensor(0), nullptr);
    experiment.clear();
    EXPECT_TRUE(experiment.empty());
    EXPECT_FALSE(experiment.unsaved());
    EXPECT_EQ(experiment.slotSensor(0), nullptr);
    // Because the start time outlives the clear, an experiment can be cleared, filled and saved
    // again without another begin().
    EXPECT_EQ(experiment.startTime(), 46000.5);
}

TEST_F(ExperimentTest, ARecordIsReplacedOnlyForASlotThatMeasures) {
    // The new rated value makes this record differ from the one begun with, so the comparison
    // below can tell a replacement from the old record.
    SSensorInfo zeroed = sensor;
    zeroed.RatedValue = 500;
    experiment.replaceSlotSensor(0, zeroed);
    // Slot 1 has no record to replace; the call must not give it one, or the slot would look as if
    // it measured.
    experiment.replaceSlotSensor(1, zeroed);
    ASSERT_NE(experiment.slotSensor(0), nullptr);
    EXPECT_EQ(*experiment.slotSensor(0), zeroed);
    EXPECT_EQ(experiment.slotSensor(1), nullptr);
}

TEST_F(ExperimentTest, ASavedExperimentOpensAgainEqual) {
    // The series get different lengths, 900 points in slot 0, 21 in slot 3, one marker and none
    // elsewhere, so data read into the wrong series would not compare equal.
    AddReadings(experiment, 0, 300);
    AddReadings(experiment, 3, 7);
    experiment.line(Chart::kMarkerSeries)->append(2.5, 7.0);
    // Thirteen of the 15 characters are Cyrillic. The title fits into 15 bytes only at one byte
    // per character; UTF-8 would need 28.
    experiment.setTitle(Chart::TorqueSeries(1), QStringLiteral("Ровно15символов"));
    const QString path = home.file(QStringLiteral("experiment.tzu"));

    const SFileOutcome saved = experiment.save(path);
    ASSERT_TRUE(saved) << saved.error.toStdString();
    EXPECT_FALSE(experiment.unsaved());
    EXPECT_EQ(experiment.header().Version, 1);

    CExperiment opened;
    const CExpected<DataFileKind> kind = opened.open(path);
    ASSERT_TRUE(kind) << kind.error().toStdString();
    EXPECT_EQ(*kind, DataFileKind::Complete);
    EXPECT_EQ(opened.startTime(), 46000.5);
    EXPECT_EQ(opened.header().Version, 1);
    EXPECT_FALSE(opened.unsaved());
    for (int series = 0; series < CExperiment::kSeriesCount; ++series) {
        EXPECT_EQ(PointsOf(opened, series), PointsOf(experiment, series)) << series;
        // A file holds 15 bytes of each title.
        EXPECT_EQ(opened.title(series), experiment.title(series).left(15)) << series;
    }
    // The record the file carries is the measured one.
    const CExpected<SReadDataFile> read = CExperiment::read(path);
    // read() gives the file's contents without putting them into an experiment, which is how the
    // stored record can be looked at directly.
    ASSERT_TRUE(read);
    ASSERT_NE(read->wholeSensor(), nullptr);
    EXPECT_EQ(read->wholeSensor()->SensorID, 4711);
}

TEST_F(ExperimentTest, ASaveWithoutAMeasuredRecordCarriesTheOneGivenOrTheDefaults) {
    // Drops the record that SetUp gave slot 0, so the save has no measured one and must fall back
    // to its third argument or to the defaults.
    experiment.clear();
    AddReadings(experiment, 0, 3);
    const QString given = home.file(QStringLiteral("given.tzu"));
    const QString defaults = home.file(QStringLiteral("defaults.tzu"));
    // The empty second argument is the runner; without one the save does its writing within the
    // call.
    ASSERT_TRUE(experiment.save(given, {}, &sensor));
    ASSERT_TRUE(experiment.save(defaults));
    SSensorInfo factory;
    // The expected ID is taken from the defaults themselves, so the test holds when they change.
    CSensorParams::SetDefaults(factory);
    const CExpected<SReadDataFile> withGiven = CExperiment::read(given);
    const CExpected<SReadDataFile> withDefaults = CExperiment::read(defaults);
    ASSERT_TRUE(withGiven && withDefaults);
    ASSERT_NE(withGiven->wholeSensor(), nullptr);
    ASSERT_NE(withDefaults->wholeSensor(), nullptr);
    EXPECT_EQ(withGiven->wholeSensor()->SensorID, 4711);
    EXPECT_EQ(withDefaults->wholeSensor()->SensorID, factory.SensorID);
}

TEST_F(ExperimentTest, ReadingsThatArriveDuringASaveLeaveTheExperimentUnsaved) {
    AddReadings(experiment, 0, 10);
    const QString path = home.file(QStringLiteral("busy.tzu"));
    // The runner stands in for the window's worker: a reading comes while the file is written.
    const SFileOutcome saved = experiment.save(path, [&](const std::function<void()>& work) {
        // The file is written inside work(), so the reading after it misses the file yet is in the
        // experiment before save() returns. Clearing the unsaved flag regardless at the end would
        // lose track of it.
        work();
        experiment.addReading(0, 10.0, 1.0, 1.0, 1.0);
    });
    ASSERT_TRUE(saved);
    EXPECT_TRUE(experiment.unsaved());
    CExperiment opened;
    ASSERT_TRUE(opened.open(path));
    // The ten readings from before the save are in the file; the eleventh is not.
    EXPECT_EQ(opened.line(Chart::TorqueSeries(0))->points().size(), 10u);
}

TEST_F(ExperimentTest, AFailedSaveKeepsTheExperimentUnsavedAndSaysWhy) {
    AddReadings(experiment, 0, 10);
    // The folder does not exist in the fresh home, so the file cannot be created there.
    const SFileOutcome saved = experiment.save(home.file(QStringLiteral("missing/experiment.tzu")));
    EXPECT_EQ(saved.end, FileEnd::Failed);
    EXPECT_FALSE(saved.error.isEmpty());
    EXPECT_TRUE(experiment.unsaved());
}

TEST_F(ExperimentTest, AFileThatCannotBeOpenedLeavesTheExperimentAsItWas) {
    AddReadings(experiment, 0, 10);
    // Nothing of the old experiment may be dropped until the new file has been read, or a failed
    // open would cost unsaved readings.
    EXPECT_FALSE(experiment.open(home.file(QStringLiteral("none.tzu"))));
    EXPECT_EQ(experiment.line(Chart::TorqueSeries(0))->points().size(), 10u);
    EXPECT_TRUE(experiment.unsaved());
}

TEST_F(ExperimentTest, ALostLinkBreaksTheSlotsLinesBeforeItsNextReading) {
    AddReadings(experiment, 1, 3);
    experiment.breakSlotLines(1);
    experiment.addReading(1, 5.0, 1.0, 2.0, 3.0);
    // The last reading was at 0.5, but the break stands at 5.0: it takes the time of the first
    // reading after the loss, and adds no point of its own.
    for (const int series : {Chart::TorqueSeries(1), Chart::PowerSeries(1), Chart::SpeedSeries(1)})
        EXPECT_EQ(experiment.line(series)->breaks(), std::vector<double>{5.0}) << series;
    EXPECT_TRUE(experiment.line(Chart::TorqueSeries(0))->breaks().empty());
}

TEST_F(ExperimentTest, ItsJournalIsHeadedByTheExperimentAndFinishedWithIt) {
    CLiveReadings live;
    const QString path = home.file(QStringLiteral("journal.tzj"));
    // Set before the measurement begins, so that the journal's header carries it.
    experiment.setTitle(Chart::TorqueSeries(0), QStringLiteral("Стенд А"));
    CJournalKeeper* keeper = experiment.keepJournal(live, path);
    ASSERT_NE(keeper, nullptr);
    // As a Qt child the keeper is deleted with the experiment; the test must not delete it.
    EXPECT_EQ(keeper->parent(), &experiment);

    // Signals emitted on a bare CLiveReadings take the place of a session; this one makes the
    // keeper open its file.
    emit live.measuringChanged(true);
    ASSERT_TRUE(keeper->IsOpen());
    for (int i = 0; i < 5; ++i) {
        SLiveReading reading;
        reading.slot = 0;
        reading.time = 0.25 * i;
        reading.torque = 10.0f + static_cast<float>(i);
        // The two calls are separate paths: the signal feeds the journal, addReading() feeds the
        // experiment. Neither passes the reading on to the other.
        emit live.readingMeasured(reading);
        experiment.addReading(0, reading.time, reading.torque, 0.0, 0.0);
    }
    emit live.measuringChanged(false);
    // Ended without a save: offered for recovery.
    EXPECT_EQ(PeekJournal(path).state, JournalState::Unfinished);
    const CExpected<SJournalContents> journal = ReadJournalFile(path);
    ASSERT_TRUE(journal) << journal.error().toStdString();
    EXPECT_EQ(journal->header.start.StartTime, 46000.5);
    ASSERT_TRUE(journal->header.sensor);
    EXPECT_EQ(journal->header.sensor->SensorID, 4711);
    EXPECT_EQ(journal->header.titles[0], QStringLiteral("Стенд А"));
    ASSERT_EQ(journal->readings.size(), 5u);
    // The last reading has i = 4, so its torque is 10 + 4.
    EXPECT_EQ(journal->readings[4].torque, 14.0f);

    ASSERT_TRUE(experiment.save(home.file(QStringLiteral("saved.tzu"))));
    // Called only after the save succeeded: a finished journal no longer counts as one to recover
    // from.
    experiment.finish();
    EXPECT_EQ(PeekJournal(path).state, JournalState::Finished);
}
