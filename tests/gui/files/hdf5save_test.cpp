// "Сохранить как HDF5..." of the main window's file menu, driven through the real window and read
// back with h5py.
#include <memory>

#include <QAction>
#include <QCoreApplication>
#include <QJsonArray>
#include <QMenu>

#include "core/datafile/datafile.h"
#include "core/language/language.h"
#include "core/platform/oledate.h"
#include "core/sensors/sensorparams.h"
#include "core/session/measurementsession.h"
#include "gui/main/mainwindow.h"
#include "gui/main/messagerecorder.h"
#include "support/clirun.h"
#include "support/control.h"
#include "support/hdf5readback.h"
#include "support/temphome.h"
#include "dialoganswer.h"

namespace {

// Saves an opened data file through the HDF5 menu item and compares the result with the CSV and
// text tables that the command-line program makes from the same data file. The generated
// experiment leaves some slots empty and uses values that expose a loss of precision. Dialogs and
// messages are answered and recorded by the fixture, so the path is set before the item is
// triggered. The other tests cover the item's place and state in the menu, a failed write and the
// change of language.
SSensorInfo SampleSensor() {
    SSensorInfo sensor;
    CSensorParams::SetDefaults(sensor);
    sensor.SensorID = 1215;
    sensor.setTypeName(QStringLiteral("M40-500"));
    return sensor;
}

// Points in slots 1 and 3, the values not round in binary.
SExperimentData SampleExperiment() {
    SExperimentData data;
    data.header.StartTime = ToOleDate(QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53)));
    data.header.Version = kDataFileVersion;
    data.sensor = SampleSensor();
    const char* kinds[] = {"Момент", "Мощность", "Частота"};
    // The quotient picks the quantity and the remainder the slot: i = 6 gives "Мощность 3". This
    // matches the series order of four torques, four powers and four speeds.
    for (int i = 0; i < 12; ++i)
        data.series[static_cast<std::size_t>(i)].title =
            QStringLiteral("%1 %2").arg(QString::fromUtf8(kinds[i / 4])).arg(i % 4 + 1);
    data.series[ChartSeries::kMarker].title = QStringLiteral("MSeries");
    // Slots count from 0 here and from 1 in the file, so these become slot1 and slot3. The gap at
    // slot 2 shows that empty slots are left out and the others keep their numbers.
    for (int slot : {0, 2})
        for (int i = 0; i < 50; ++i) {
            const double t = 0.1 * i;
            // Subtracting the slot tells the two torques apart: at i = 1 slot 0 has 12.67 and slot
            // 2 has 10.67. Power and speed are the same in both.
            data.series[static_cast<std::size_t>(ChartSeries::kTorque + slot)].append(t,
                                                                                      12.3 + 0.37 * i - slot);
            data.series[static_cast<std::size_t>(ChartSeries::kPower + slot)].append(t, 100.7 + 1.1 * i);
            data.series[static_cast<std::size_t>(ChartSeries::kSpeed + slot)].append(t, 1499.9 + 0.3 * i);
        }
    return data;
}

// A missing key gives an empty object, so a lookup in the result is harmless but proves nothing by
// itself.
QJsonObject Attrs(const QJsonObject& object) {
    return object[QStringLiteral("attrs")].toObject();
}

class Hdf5SaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<TfrmMain>();
        window->show();
        QCoreApplication::processEvents();
        // The window owns the action, so the pointer is good only until TearDown resets the
        // window.
        item = Control<QAction>(*window, "menu_SaveAsHdf5");
    }
    void TearDown() override {
        // The active language is not part of the window, so a test that changed it has to give it
        // back for the next one.
        ResetActiveLanguage();
        window->session().setMeasuringState(false);
        window.reset();
    }

    QString writeDataFile() {
        const QString path = home.file(QStringLiteral("exp.tzu"));
        SSensorInfo fallback;
        CSensorParams::SetDefaults(fallback);
        EXPECT_TRUE(SaveDataFile(path, SampleExperiment(), fallback).has_value());
        return path;
    }

    CTempHome home;
    DialogAnswer dialogs;
    MessageRecorder messages;
    std::unique_ptr<TfrmMain> window;
    QAction* item = nullptr;
};

} // namespace

TEST_F(Hdf5SaveTest, TheItemFollowsCsvInTheFileMenuAndIsOfferedWhenTheTextTableIs) {
    const QList<QAction*> items = Control<QMenu>(*window, "menu_MenuFile")->actions();
    const qsizetype csvAt = items.indexOf(Control<QAction>(*window, "menu_SaveAsCsv"));
    // A missing CSV item would give -1 here. This check and the next keep the index below within
    // the list.
    ASSERT_GE(csvAt, 0);
    ASSERT_LT(csvAt + 1, items.size());
    EXPECT_EQ(items[csvAt + 1], item);
    EXPECT_EQ(item->text(), QStringLiteral("Сохранить как HDF5..."));

    EXPECT_FALSE(item->isEnabled()); // a new, empty experiment
    ASSERT_TRUE(window->OpenDataFile(writeDataFile()));
    EXPECT_TRUE(item->isEnabled());
    window->ResetToNewFile();
    EXPECT_FALSE(item->isEnabled());
}

TEST_F(Hdf5SaveTest, AnOpenedFileIsSavedWithEveryValueTheCommandLineExportsHave) {
    // Comes first, because the comparison depends on an HDF5 reader being available.
    REQUIRE_HDF5_READER();
    const QString tzu = writeDataFile();
    ASSERT_TRUE(window->OpenDataFile(tzu));
    dialogs.path = home.file(QStringLiteral("exp.h5"));
    item->trigger();
    ASSERT_EQ(dialogs.asked, std::vector<QString>{QStringLiteral("SaveDialog5")});
    // The dialog must supply the h5 suffix and ask before it overwrites an existing file.
    EXPECT_EQ(dialogs.suffixes[0], QStringLiteral("h5"));
    EXPECT_TRUE(dialogs.confirmsOverwrite[0]);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(window->StatusText(3),
              QStringLiteral("Файл сохранен - [") + dialogs.path + QStringLiteral("]"));

    const QString csv = home.file(QStringLiteral("exp.csv"));
    const QString txt = home.file(QStringLiteral("exp.txt"));
    // Both exports start from the same data file as the window, so the three outputs must hold the
    // same values.
    ASSERT_EQ(RunCli({"tzu", "csv", tzu, csv}).exitCode, 0);
    ASSERT_EQ(RunCli({"tzu", "export", tzu, txt}).exitCode, 0);
    // The reader gets the HDF5 file together with both exports. A non-zero exit code fails the
    // test, with its error text as the explanation.
    const Hdf5Readback back = ReadHdf5Back(dialogs.path, csv, txt);
    ASSERT_EQ(back.exitCode, 0) << back.errors.toStdString();
    // The keys of a JSON object come out sorted, so the order in the expected list is fixed.
    EXPECT_EQ(back.layout[QStringLiteral("groups")].toObject().keys(), (QStringList{"slot1", "slot3"}));
    // An opened file says nothing of the averaging and filter it was measured with.
    EXPECT_FALSE(Attrs(back.layout).contains(QStringLiteral("averaging")));
    // The time is written in ISO form. This check also shows that the attributes were read at all,
    // which the one for the absent averaging could not tell.
    EXPECT_EQ(Attrs(back.layout)[QStringLiteral("start_time")].toString(),
              QStringLiteral("2026-03-14T09:26:53"));
}

TEST_F(Hdf5SaveTest, AFileThatCannotBeWrittenIsSaidSoWithTheReason) {
    ASSERT_TRUE(window->OpenDataFile(writeDataFile()));
    dialogs.path = home.file(QStringLiteral("no/such/folder/exp.h5"));
    item->trigger();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].text.contains(QStringLiteral("Не удалось сохранить файл")));
    // The reason is the system's own text for a missing folder, passed on within the translated
    // message.
    EXPECT_TRUE(messages.messages[0].text.contains(QStringLiteral("No such file or directory")))
        << messages.messages[0].text.toStdString();
    // A failed save must leave the window ready for another attempt: no file work pending and the
    // item enabled again.
    EXPECT_FALSE(window->FileWorkRunning());
    EXPECT_TRUE(item->isEnabled());
}

TEST_F(Hdf5SaveTest, TheItemSpeaksTheInterfaceLanguage) {
    // The language file has to be in the home before the language is applied. The window already
    // exists, so its texts must change in place.
    home.copyShipped(QStringLiteral("eng.lng"));
    ApplyLanguage(0);
    EXPECT_EQ(item->text(), QStringLiteral("Save as HDF5..."));
    EXPECT_TRUE(item->toolTip().contains(QStringLiteral("Python")));
}
