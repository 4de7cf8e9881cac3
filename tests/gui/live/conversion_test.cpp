// A running measurement takes a new sensor record (a zero set while measuring) and a new
// NegativePower option between two readings, and the experiment keeps its record for saving.
#include <cmath>

#include <QAction>

#include "core/datafile/datafile.h"
#include "core/session/slotreader.h"
#include "livefixture.h"

namespace {

// Simulator defaults: constant raw torque 1000 through the coefficient 0.52124053.
constexpr double kDefaultTorque = 1000 * 0.52124053;

double lastValue(const CChartGraph* graph) {
    return graph->points().back().value;
}

} // namespace

TEST_F(LiveTest, AZeroReplacedWhileMeasuringReachesTheNextReadingsAndTheSavedFile) {
    startMeasuring();
    ASSERT_TRUE(waitForPoints(0, 2));
    ASSERT_NEAR(lastValue(window->series(0)), kDefaultTorque, 1.0);

    SSensorInfo record = *window->session().slotSensor(0);
    record.ZeroOffset = 100.0f;
    ASSERT_TRUE(window->ReplaceSlotSensor(0, record));
    EXPECT_EQ(window->session().slotSensor(0)->ZeroOffset, 100.0f);
    ASSERT_TRUE(waitFor([&] {
        return std::abs(lastValue(window->series(0)) - (kDefaultTorque + 100)) < 1.0;
    })) << lastValue(window->series(0));
    ASSERT_NE(window->session().slotReader(0), nullptr);
    EXPECT_EQ(window->session().slotReader(0)->conversion().sensor.ZeroOffset, 100.0f);
    ASSERT_NE(window->ExperimentSensor(), nullptr);
    EXPECT_EQ(window->ExperimentSensor()->ZeroOffset, 100.0f);
}

TEST_F(LiveTest, ReplacingTheRecordOfAnEmptySlotChangesNothing) {
    startMeasuring();
    ASSERT_TRUE(waitForPoints(0, 1));
    SSensorInfo record = *window->session().slotSensor(0);
    EXPECT_FALSE(window->ReplaceSlotSensor(1, record));
    EXPECT_EQ(window->session().slotSensor(1), nullptr);
    EXPECT_FALSE(window->ReplaceSlotSensor(-1, record));
    EXPECT_FALSE(window->ReplaceSlotSensor(TfrmMain::kSlotCount, record));
}

TEST_F(LiveTest, NegativePowerChangedInTheOptionsReachesTheRunningMeasurement) {
    WriteNegativePower(true);
    // Raw torque -1000: negative torque, so the power's sign shows the option.
    startMeasuring({"--amplitude", "-1000"});
    // The first readings may come before the speed is known (power 0).
    ASSERT_TRUE(waitFor([&] { return points(4) > 0 && lastValue(window->series(4)) < 0.0; }));

    // The options dialog sets the option and reports OK.
    ProgramOptions().NegativePower = false;
    const SProgramOptions& options = ProgramOptions();
    window->OptionsAccepted(options.PeriodTemp, options.PeriodMomentSec, options.TypeFilter, false,
                            options.AddTochnost);
    ASSERT_TRUE(waitFor([&] { return lastValue(window->series(4)) > 0.0; })) << lastValue(window->series(4));
    EXPECT_LT(lastValue(window->series(0)), 0.0);
}

TEST_F(LiveTest, SavingAfterThePortsWereLostWritesTheSensorTheExperimentWasMeasuredWith) {
    startMeasuring();
    ASSERT_TRUE(waitForPoints(0, 2));
    const SSensorInfo measured = *window->session().slotSensor(0);
    TfrmMain::PostLibraryMessage(window.get(), UM_PORTLOST, window->session().slotHandle(0), 0);
    ASSERT_TRUE(waitFor([&] { return !window->session().measuring(); }));
    ASSERT_EQ(window->session().slotSensor(0), nullptr);

    const QString path = home.file(QStringLiteral("lost.tzu"));
    ASSERT_TRUE(window->SaveDataFile(path));
    const auto loaded = LoadDataFile(path);
    ASSERT_TRUE(loaded.has_value());
    ASSERT_TRUE(loaded->data.sensor.has_value());
    EXPECT_EQ(loaded->data.sensor->SensorID, 12345);
    EXPECT_EQ(*loaded->data.sensor, measured);
}
