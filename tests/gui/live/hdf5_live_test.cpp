// "Сохранить как HDF5..." after a real measurement with the simulated sensor: what the window
// knows besides the data file (the averaging and the filter in force, the sensor read) is in the file.
#include <QAction>
#include <QJsonArray>

#include "core/datafile/hdf5export.h"
#include "gui/files/dialoganswer.h"
#include "livefixture.h"
#include "support/control.h"
#include "support/hdf5readback.h"

namespace {

// Measures, stops, exports through the menu action and reads the file back as JSON, then compares
// it with the program's options, the chart's point count and the experiment's sensor. The expected
// values come from the running program and not from constants, so the test holds for other
// defaults too.
class Hdf5LiveTest : public LiveTest {};

// A missing "attrs" gives an empty object, whose values read as 0 or an empty string.
QJsonObject Attrs(const QJsonObject& object) {
    return object[QStringLiteral("attrs")].toObject();
}

} // namespace

TEST_F(Hdf5LiveTest, AMeasuredExperimentCarriesTheAveragingTheFilterAndTheSensorRead) {
    REQUIRE_HDF5_READER();
    startMeasuring();
    ASSERT_TRUE(waitForPoints(0, 5));
    Control<QAction>(*window, "menu_Stop")->trigger(); // its question is answered yes
    ASSERT_FALSE(window->session().measuring());
    // Drops the stop question, so that any message found after the export comes from the export.
    messages.messages.clear();
    // Counted after the stop, when no more readings are being measured.
    const int count = points(0);

    QAction* item = Control<QAction>(*window, "menu_SaveAsHdf5");
    ASSERT_TRUE(item->isEnabled());
    DialogAnswer dialogs;
    // The answer has to be set before the action is triggered, as the command takes its path from
    // it.
    dialogs.path = home.file(QStringLiteral("measured.h5"));
    item->trigger();
    ASSERT_TRUE(messages.messages.empty()) << messageTexts();

    const Hdf5Readback back = ReadHdf5Back(dialogs.path);
    ASSERT_EQ(back.exitCode, 0) << back.errors.toStdString();
    const QJsonObject root = Attrs(back.layout);
    EXPECT_EQ(root[QStringLiteral("averaging")].toDouble(),
              static_cast<double>(ProgramOptions().PeriodMomentSec));
    EXPECT_EQ(root[QStringLiteral("filter")].toString(), Hdf5FilterName(ProgramOptions().TypeFilter));
    EXPECT_EQ(root[QStringLiteral("filter_code")].toInt(), ProgramOptions().TypeFilter);
    // Groups count from 1: slot1 is the window's slot 0.
    const QJsonObject slot1 =
        back.layout[QStringLiteral("groups")].toObject()[QStringLiteral("slot1")].toObject();
    const QJsonObject torque =
        slot1[QStringLiteral("datasets")].toObject()[QStringLiteral("torque")].toObject();
    // One dimension, with one value for each point on the chart.
    EXPECT_EQ(torque[QStringLiteral("shape")].toArray(), (QJsonArray{count}));
    const QJsonObject sensor =
        Attrs(slot1[QStringLiteral("groups")].toObject()[QStringLiteral("sensor")].toObject());
    ASSERT_NE(window->ExperimentSensor(), nullptr);
    EXPECT_EQ(sensor[QStringLiteral("SensorID")].toInt(), window->ExperimentSensor()->SensorID);
    EXPECT_EQ(Attrs(torque)[QStringLiteral("units")].toString(), window->ExperimentSensor()->unitText());
}
