// The file commands of the main window, driven through its menu items with the file dialogs
// answered by a hook.
#include <cerrno>
#include <memory>
#include <vector>

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QTest>
#include <QToolButton>

#include "core/datafile/datafile.h"
#include "core/platform/oledate.h"
#include "core/platform/readfile.h"
#include "core/sensors/currentunits.h"
#include "core/sensors/sensorparams.h"
#include "gui/chart/controlchart.h"
#include "gui/common/filedialogs.h"
#include "gui/chart/chartgraph.h"
#include "core/session/experiment.h"
#include "core/session/measurementsession.h"
#include "gui/main/mainwindow.h"
#include "gui/main/messagerecorder.h"
#include "qcustomplot.h"
#include "support/temphome.h"
#include "support/control.h"
#include "dialoganswer.h"

namespace {

// Quantity, unit and scale all differ from the units SetUp puts in place, so a test can tell
// whether the units shown came from the file's sensor record.
SSensorInfo SampleSensor() {
    SSensorInfo sensor;
    CSensorParams::SetDefaults(sensor);
    sensor.SensorID = 1234;
    sensor.RatedValue = 500;
    sensor.UnitScale = 2;
    sensor.setQuantityName(QStringLiteral("Усилие"));
    sensor.setUnitText(QStringLiteral("кН"));
    return sensor;
}

class FileCommandsTest : public CTempHomeTest {
protected:
    void SetUp() override {
        window = std::make_unique<TfrmMain>();
        window->show();
        QCoreApplication::processEvents();
        // The units are reached without the window, so they carry over from test to test. They are
        // set after the window is built, which gives every test the same start.
        CurrentUnits() = SCurrentUnits{QStringLiteral("Крутящий момент"), QStringLiteral("Нм"), 1};
    }
    void TearDown() override {
        // Some tests end with the measuring state still set, so it is cleared before the window is
        // destroyed.
        window->session().setMeasuringState(false);
        window.reset();
    }

    // A measurement's points: slot 0's torque, power and speed together, a marker point, and a
    // measurement start (as the start of a measurement leaves the window).
    void fillExperiment(int points) {
        for (int i = 0; i < points; ++i) {
            // The times start at 1/3 and so are not exact in binary: they change when reduced to
            // 32 bits, which is why reducedChart exists. The first one reads 0.333 in the text
            // export.
            const double t = 0.1 * i + 1.0 / 3.0;
            window->series(0)->addPoint(t, 12.5 + 0.01 * i);
            window->series(4)->addPoint(t, 196.3 + i);
            window->series(8)->addPoint(t, 150.0 - 0.5 * i);
        }
        window->series(12)->addPoint(2.5, 7.0);
        // The header is changed in a copy and set back whole, so its other fields keep their
        // values.
        SRecInfo header = window->experiment().header();
        header.StartTime = ToOleDate(QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53)));
        window->experiment().setHeader(header);
        // A disabled action ignores trigger(), and a disabled button ignores clicks. The points
        // were added directly to the series, so the commands are enabled by hand here.
        Control<QAction>(*window, "menu_SaveFile")->setEnabled(true);
        Control<QToolButton>(*window, "btn_Save")->setEnabled(true);
        Control<QAction>(*window, "menu_SaveAsText")->setEnabled(true);
        Control<QToolButton>(*window, "btn_SaveAs")->setEnabled(true);
    }

    // Sets the answer for the next dialog, runs the command and returns the full path. The tests
    // read the file right after this call, so the command must have finished writing when
    // trigger() returns.
    QString save(const QString& name) {
        dialogs.path = home.file(name);
        Control<QAction>(*window, "menu_SaveFile")->trigger();
        return dialogs.path;
    }

    void open(const QString& path) {
        dialogs.path = path;
        Control<QAction>(*window, "menu_OpenFile")->trigger();
    }

    // Gives the points as full doubles, without reduction. Compare them only with values that a
    // 32-bit real holds exactly, such as 0.5 and 3.25.
    static std::vector<std::pair<double, double>> points(const CChartGraph* graph) {
        std::vector<std::pair<double, double>> result;
        for (std::size_t i = 0; i < graph->points().size(); ++i)
            result.emplace_back(graph->points().time(i), graph->points().value(i));
        return result;
    }

    // What the chart holds, each value reduced to the file's 32-bit reals.
    std::vector<std::vector<std::pair<double, double>>> reducedChart() const {
        std::vector<std::vector<std::pair<double, double>>> all;
        for (int i = 0; i < TfrmMain::kSeriesCount; ++i) {
            std::vector<std::pair<double, double>> series;
            const Chart::CChunkedPoints& points = window->series(i)->points();
            // The casts to float do what the file does to each time and value, so a chart before
            // saving and the same chart after opening can be compared for equality.
            for (std::size_t k = 0; k < points.size(); ++k)
                series.emplace_back(static_cast<float>(points.time(k)), static_cast<float>(points.value(k)));
            all.push_back(series);
        }
        return all;
    }

    // The caption expected after a save or an open; the path in it is the full one given to the
    // dialog.
    QString caption(const QString& path) const {
        return window->AppTitle + QStringLiteral("- [") + path + "]";
    }

    // Declared before the window and so destroyed after it: the dialog hook is in place for as
    // long as a window exists.
    DialogAnswer dialogs;
    MessageRecorder messages;
    std::unique_ptr<TfrmMain> window;
};

} // namespace

TEST_F(FileCommandsTest, ASavedFileOpensAgainWithTheSamePoints) {
    window->session().assignSlotSensor(0, SampleSensor());
    fillExperiment(2000);
    // Exactly 15 characters, as long as the title field of a block, so the title must survive with
    // no room left for a terminator.
    window->experiment().setTitle(1, QStringLiteral("Ровно15символов"));
    // Taken before the save, because the New command further down empties the chart.
    const auto expected = reducedChart();
    std::vector<QString> titles;
    for (int i = 0; i < TfrmMain::kSeriesCount; ++i)
        titles.push_back(window->series(i)->name());
    const double start = window->experiment().startTime();

    const QString path = save(QStringLiteral("experiment.tzu"));
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(window->StatusText(3), QStringLiteral("Файл сохранен - [") + path + "]");
    EXPECT_EQ(window->windowTitle(), caption(path));
    EXPECT_TRUE(Control<QAction>(*window, "menu_SaveAsText")->isEnabled());
    EXPECT_TRUE(Control<QToolButton>(*window, "btn_SaveAs")->isEnabled());
    EXPECT_FALSE(window->FileWorkRunning());

    Control<QAction>(*window, "menu_NewFile")->trigger();
    for (int i = 0; i < TfrmMain::kSeriesCount; ++i)
        EXPECT_TRUE(window->series(i)->points().empty()) << i;
    // Blank units make sure that the names checked after the open come from the file and are not
    // left over.
    CurrentUnits() = SCurrentUnits{};

    open(path);
    EXPECT_EQ(reducedChart(), expected);
    for (int i = 0; i < TfrmMain::kSeriesCount; ++i)
        EXPECT_EQ(window->series(i)->name(), titles[static_cast<std::size_t>(i)]) << i;
    // Compared exactly: the start time must not be reduced like the points. As a day number near
    // 46095, a 32-bit real would hold it only in steps of 1/256 day, more than five minutes.
    EXPECT_EQ(window->experiment().startTime(), start);
    EXPECT_EQ(window->experiment().header().Version, 1);
    EXPECT_EQ(CurrentUnits().QuantityName, QStringLiteral("Усилие"));
    EXPECT_EQ(CurrentUnits().UnitText, QStringLiteral("кН"));
    EXPECT_EQ(CurrentUnits().UnitScale, 2);
    EXPECT_EQ(window->chart()->yAxis->label(), QStringLiteral("Усилие, кН"));
    EXPECT_EQ(window->windowTitle(), caption(path));
    EXPECT_EQ(window->StatusText(2), QStringLiteral(" Начало : 14.03.2026   09:26:53"));
    // isVisibleTo asks whether the panel would show with the window, so the answer does not depend
    // on the window itself being on the screen.
    EXPECT_TRUE(Control<QFrame>(*window, "Panel_Indicator")->isVisibleTo(window.get()));
    // After an open: nothing to save, but the text export is there.
    EXPECT_FALSE(Control<QAction>(*window, "menu_SaveFile")->isEnabled());
    EXPECT_FALSE(Control<QToolButton>(*window, "btn_Save")->isEnabled());
    EXPECT_TRUE(Control<QAction>(*window, "menu_SaveAsText")->isEnabled());
    EXPECT_TRUE(Control<QToolButton>(*window, "btn_SaveAs")->isEnabled());
    // The slot's sensor of the last connection is untouched.
    ASSERT_NE(window->CurrentSensor(), nullptr);
    EXPECT_EQ(window->CurrentSensor()->SensorID, 1234);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(FileCommandsTest, FileDialogsAreTheDataAndTextDialogs) {
    fillExperiment(3);
    save(QStringLiteral("a.tzu"));
    open(home.file(QStringLiteral("a.tzu")));
    dialogs.path = home.file(QStringLiteral("a.txt"));
    Control<QAction>(*window, "menu_SaveAsText")->trigger();
    // The hook records the dialogs in the order they ran, so index 0 is the data save, 1 the open
    // and 2 the text export in all the lists below.
    ASSERT_EQ(dialogs.asked, (std::vector<QString>{"SaveDialog1", "OpenDialog1", "SaveDialog2"}));
    EXPECT_EQ(dialogs.filters,
              (std::vector<QString>{"Data files (*.tzu)", "Data files (*.tzu)", "Text files (*.txt)"}));
    EXPECT_EQ(dialogs.suffixes[0], QStringLiteral("tzu"));
    EXPECT_EQ(dialogs.suffixes[2], QStringLiteral("txt"));
    EXPECT_TRUE(dialogs.confirmsOverwrite[0]);
    EXPECT_TRUE(dialogs.confirmsOverwrite[2]);
    EXPECT_EQ(Control<QFileDialog>(*window, "OpenDialog1")->directory().absolutePath(),
              QDir(home.dir()).absolutePath());
}

TEST_F(FileCommandsTest, SavingWithoutASensorWritesTheDefaultRecord) {
    // The test depends on this: with no sensor in the slot, the save has to fill the record from
    // the defaults.
    ASSERT_EQ(window->CurrentSensor(), nullptr);
    fillExperiment(10);
    const QString path = save(QStringLiteral("nosensor.tzu"));
    // Read with the loader and not through the window, so the check is on the bytes written and
    // not on what the window makes of them.
    const auto loaded = LoadDataFile(path);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->end, LoadEnd::Complete);
    SSensorInfo defaults;
    CSensorParams::SetDefaults(defaults);
    ASSERT_TRUE(loaded->data.sensor.has_value());
    EXPECT_EQ(*loaded->data.sensor, defaults);
    EXPECT_EQ(loaded->data.series[0].count(), 10u);
    // A series without points still has its block in the file, with a count of zero.
    EXPECT_EQ(loaded->data.series[5].count(), 0u);
}

TEST_F(FileCommandsTest, CancelledOrFailedCommandsChangeNothing) {
    fillExperiment(10);
    const QString before = window->windowTitle();
    // The hook returns the path as it stands, so an empty one answers each dialog as a cancelled
    // choice.
    dialogs.path.clear();
    Control<QAction>(*window, "menu_SaveFile")->trigger();
    Control<QAction>(*window, "menu_SaveAsText")->trigger();
    Control<QAction>(*window, "menu_OpenFile")->trigger();
    EXPECT_EQ(window->windowTitle(), before);
    EXPECT_TRUE(window->StatusText(3).isEmpty());
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(static_cast<int>(window->series(0)->points().size()), 10);
}

// A save the system refuses (here: a folder that does not exist) is said in a message naming the
// file and the system's reason; nothing else changes.
TEST_F(FileCommandsTest, ARefusedSaveSaysWhichFileAndWhy) {
    fillExperiment(10);
    const QString before = window->windowTitle();
    for (QAction* command :
         {Control<QAction>(*window, "menu_SaveFile"), Control<QAction>(*window, "menu_SaveAsText")}) {
        // Cleared for each command, so the count of one below belongs to this command alone.
        messages.messages.clear();
        dialogs.path = home.file(command == Control<QAction>(*window, "menu_SaveFile")
                                     ? QStringLiteral("missing/folder/x.tzu")
                                     : QStringLiteral("missing/folder/x.txt"));
        command->trigger();
        ASSERT_EQ(messages.messages.size(), 1u) << command->objectName().toStdString();
        const SMessageRequest& message = messages.messages[0];
        EXPECT_TRUE(message.text.startsWith(QStringLiteral("Не удалось сохранить файл:\n") + dialogs.path))
            << message.text.toStdString();
        // The folder is missing, so the system's reason is ENOENT. Its text is asked from
        // SystemErrorText, since the wording can differ between systems.
        EXPECT_TRUE(message.text.endsWith(QStringLiteral("\n") + SystemErrorText(ENOENT)))
            << message.text.toStdString();
        EXPECT_EQ(message.caption, QStringLiteral("Ошибка"));
        EXPECT_EQ(window->windowTitle(), before);
        EXPECT_TRUE(window->StatusText(3).isEmpty());
    }
}

TEST_F(FileCommandsTest, OpeningAMissingFileLeavesTheWindowReset) {
    fillExperiment(10);
    // A caption that no command would produce, so any change to it by the failed open would show.
    window->setWindowTitle(QStringLiteral("before"));
    open(home.file(QStringLiteral("nothing.tzu")));
    // The old experiment is gone although nothing was loaded: a failed open does not bring the
    // previous points back.
    EXPECT_TRUE(window->series(0)->points().empty());
    EXPECT_FALSE(Control<QAction>(*window, "menu_SaveAsText")->isEnabled());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("before"));
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(FileCommandsTest, NewAndOpenAskToStopARunningMeasurement) {
    fillExperiment(10);
    const QString path = save(QStringLiteral("m.tzu"));
    window->session().setMeasuringState(true);
    // With Cancel as the answer, New and Open each ask once, which makes two messages, and both
    // leave the points and the running measurement alone.
    messages.answer = QMessageBox::Cancel;
    Control<QAction>(*window, "menu_NewFile")->trigger();
    open(path);
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("Остановить измерения?"));
    EXPECT_EQ(static_cast<int>(window->series(0)->points().size()), 10);
    EXPECT_TRUE(window->session().measuring());
    // The file is chosen before the question; a cancelled choice asks nothing.
    dialogs.path.clear();
    Control<QAction>(*window, "menu_OpenFile")->trigger();
    EXPECT_EQ(messages.messages.size(), 2u);

    messages.answer = QMessageBox::Ok;
    // With Ok the measurement stops first and then the chart is emptied.
    Control<QAction>(*window, "menu_NewFile")->trigger();
    EXPECT_FALSE(window->session().measuring());
    EXPECT_TRUE(window->series(0)->points().empty());
    // "Новый" leaves the caption alone.
    EXPECT_EQ(window->windowTitle(), caption(path));
}

TEST_F(FileCommandsTest, SavingDuringAMeasurementKeepsItRunning) {
    fillExperiment(10);
    window->session().setMeasuringState(true);
    const QString path = save(QStringLiteral("running.tzu"));
    EXPECT_TRUE(window->session().measuring());
    // Unlike New and Open, a save asks nothing, as it takes no points away from the running
    // measurement.
    EXPECT_TRUE(messages.messages.empty());
    const auto loaded = LoadDataFile(path);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->data.series[0].count(), 10u);
}

// Files cut at various places open with what was complete before the cut.
struct CutCase {
    // Becomes the end of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    qint64 size;       // bytes kept; negative: counted from the end
    // Only whole points of 8 bytes count. A cut at 228 + 19 + 8 * 40 + 3 = 570 leaves 40 of them,
    // and the 3 bytes of the next point are dropped.
    int pointsSeries0; // points of series 0 afterwards
    // Above zero only if the cut lies behind byte 1123: at 1123 + 8 * 7 + 5 = 1184 there are 7
    // whole points. A cut at 1114, inside the title of block 4, gives none, while series 0 keeps
    // its 100.
    int pointsSeries4;
    // True once the record is whole, that is from byte 16 + 212 = 228 on. A cut at 100 falls
    // inside the record, and the units stay as they were.
    bool unitsFromFile;
};

// The fixture is not parameterized itself, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class TruncatedFileTest : public FileCommandsTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(TruncatedFileTest, OpensWithThePointsBeforeTheCut) {
    const CutCase& c = GetParam();
    window->session().assignSlotSensor(0, SampleSensor());
    fillExperiment(100);
    const QString path = save(QStringLiteral("whole.tzu"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Shortens the saved file in place, so everything before the cut is exactly what the window
    // wrote.
    ASSERT_TRUE(file.resize(c.size >= 0 ? c.size : file.size() + c.size));
    file.close();

    Control<QAction>(*window, "menu_NewFile")->trigger();
    // Units unlike the sensor's, set after the save, so a record that was not read in full shows
    // as units left unchanged.
    CurrentUnits() = SCurrentUnits{QStringLiteral("Крутящий момент"), QStringLiteral("Нм"), 1};
    open(path);
    EXPECT_EQ(static_cast<int>(window->series(0)->points().size()), c.pointsSeries0);
    EXPECT_EQ(static_cast<int>(window->series(4)->points().size()), c.pointsSeries4);
    // No cut lies behind block 4, so the later series must be empty, the marker in series 12
    // included.
    for (int i = 5; i < TfrmMain::kSeriesCount; ++i)
        EXPECT_TRUE(window->series(i)->points().empty()) << i;
    EXPECT_EQ(CurrentUnits().QuantityName,
              c.unitsFromFile ? QStringLiteral("Усилие") : QStringLiteral("Крутящий момент"));
    EXPECT_EQ(window->windowTitle(), caption(path));
    // The user is told that this is not the whole experiment.
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text,
              QStringLiteral("Файл неполный, показано то, что удалось прочитать:\n") + path);
    EXPECT_EQ(messages.messages[0].caption, QStringLiteral("Предупреждение"));
    EXPECT_EQ(messages.messages[0].icon, QMessageBox::Warning);
}

TEST_F(FileCommandsTest, AFileThatIsNoDataFileOpensWithAWarning) {
    // The text is 49 bytes, longer than the 16-byte header, so length alone does not give it away;
    // the second file is empty. Both must lead to the same message.
    for (const QByteArray& bytes :
         {QByteArray("Plain text, no measurement at all.\r\nSecond line\r\n"), QByteArray()}) {
        messages.messages.clear();
        home.write(QStringLiteral("notes.tzu"), bytes);
        const QString path = home.file(QStringLiteral("notes.tzu"));
        open(path);
        ASSERT_EQ(messages.messages.size(), 1u) << bytes.size();
        EXPECT_EQ(messages.messages[0].text, QStringLiteral("Файл не является файлом данных:\n") + path);
        EXPECT_EQ(messages.messages[0].icon, QMessageBox::Warning);
    }
}

// Header 16, record 212, then per block 4 + 15 + 8 n: block 0 with 100 points ends at 1047, blocks
// 1 to 3 are empty (19 each, to 1104), block 4's points start at 1123.
INSTANTIATE_TEST_SUITE_P(
    Cuts, TruncatedFileTest,
    ::testing::Values(CutCase{"inside_record", 100, 0, 0, false}, CutCase{"after_record", 228, 0, 0, true},
                      CutCase{"inside_block0_points", 228 + 19 + 8 * 40 + 3, 40, 0, true},
                      CutCase{"inside_block4_points", 1123 + 8 * 7 + 5, 100, 7, true},
                      CutCase{"inside_block4_title", 1104 + 4 + 6, 100, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileCommandsTest, AFileWithoutRecordKeepsTheUnits) {
    SRecInfo header{};
    header.StartTime = ToOleDate(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    header.Version = 0;
    // Only the first 12 blocks are written below, so the file holds nothing for series 12 and the
    // window must leave that series empty.
    std::array<CSeriesData, ChartSeries::kCount> blocks;
    blocks[1].title = QStringLiteral("Moment");
    // Both numbers are exact as 32-bit reals, so they come back unchanged and can be compared
    // without reduction.
    blocks[1].append(0.5, 3.25);
    QFile file(home.file(QStringLiteral("temp.tzu")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The null sensor makes this a file without a record, so the blocks follow the header
    // directly.
    ASSERT_TRUE(WriteDataFile(file, header, nullptr, std::span<const CSeriesData>(blocks.data(), 12)));
    file.close();

    open(file.fileName());
    // With no record to take units from, those set in SetUp stay.
    EXPECT_EQ(CurrentUnits().QuantityName, QStringLiteral("Крутящий момент"));
    EXPECT_EQ(window->series(1)->name(), QStringLiteral("Moment"));
    EXPECT_EQ(points(window->series(1)), (std::vector<std::pair<double, double>>{{0.5, 3.25}}));
    EXPECT_TRUE(window->series(12)->points().empty());
    EXPECT_EQ(window->windowTitle(), caption(file.fileName()));
}

TEST_F(FileCommandsTest, TextExportConfirmsWithAMessage) {
    fillExperiment(1);
    const QString path = home.file(QStringLiteral("table.txt"));
    dialogs.path = path;
    Control<QAction>(*window, "menu_SaveAsText")->trigger();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("Файл сохранен!\n") + path);
    EXPECT_EQ(messages.messages[0].caption, QStringLiteral("Уведомление"));
    EXPECT_EQ(messages.messages[0].icon, QMessageBox::Information);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Read as raw bytes and split at the line feed, so the exact comparisons below would also
    // catch a carriage return at the end of a line.
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_GE(lines.size(), 12);
    EXPECT_EQ(lines[1], QByteArray("date:14.03.2026"));
    // The single point of each series at 1/3 s. Speed, series 8, comes before power, series 4, so
    // the columns do not follow the series numbers.
    EXPECT_EQ(lines[11], QByteArray("   0.333      12.5       150.0         196.3"));
}

TEST_F(FileCommandsTest, TheWindowServesEventsWhileAFileIsWritten) {
    fillExperiment(100000);
    // Queued before the command: it runs inside the command, while the file is being written.
    struct Seen {
        // Each default is the opposite of what is expected, so the checks fail if the queued call
        // never runs.
        bool ran = false;
        bool working = false;
        bool saveEnabled = true;
        bool openEnabled = true;
        bool closedAtOnce = true;
    } seen;
    bool closed = false;
    QObject::connect(window.get(), &TfrmMain::closed, [&] { closed = true; });
    // A queued call runs only when events are processed. The save starts straight after this, so
    // the call can run during it only if the command serves events itself.
    QMetaObject::invokeMethod(
        window.get(),
        [&] {
            seen.ran = true;
            seen.working = window->FileWorkRunning();
            seen.saveEnabled = Control<QAction>(*window, "menu_SaveFile")->isEnabled();
            seen.openEnabled = Control<QToolButton>(*window, "btn_Open")->isEnabled();
            // A reading of a running measurement arrives meanwhile: it is not in this file.
            window->series(0)->addPoint(1e6, 1.0);
            window->close();
            // Noted straight after close() returns, to tell a close that was put off from one that
            // happened during the write.
            seen.closedAtOnce = closed;
        },
        Qt::QueuedConnection);
    const QString path = save(QStringLiteral("big.tzu"));
    EXPECT_TRUE(seen.ran);
    EXPECT_TRUE(seen.working);
    EXPECT_FALSE(seen.saveEnabled);
    EXPECT_FALSE(seen.openEnabled);
    // The close request waited for the file.
    EXPECT_FALSE(seen.closedAtOnce);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(Control<QAction>(*window, "menu_SaveFile")->isEnabled());
    EXPECT_EQ(window->StatusText(3), QStringLiteral("Файл сохранен - [") + path + "]");
    // The delayed close comes through the event queue, so it happens only here, after the save has
    // returned and its status text could be checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(closed);
    const auto loaded = LoadDataFile(path);
    ASSERT_TRUE(loaded.has_value());
    // The file holds the points as they were when the save began: 100000, while the chart has
    // 100001 with the one added meanwhile.
    EXPECT_EQ(loaded->data.series[0].count(), 100000u);
    EXPECT_EQ(static_cast<int>(window->series(0)->points().size()), 100001);
}

TEST_F(FileCommandsTest, OpeningShowsTheTorqueViewOfABoundChartController) {
    // The window's own controller, whose axis titles follow CurrentUnits.
    ASSERT_NE(window->ChartControl, nullptr);
    window->session().assignSlotSensor(0, SampleSensor());
    fillExperiment(50);
    const QString path = save(QStringLiteral("view.tzu"));
    open(path);
    EXPECT_EQ(window->chart()->yAxis->label(), QStringLiteral("Усилие, кН"));
    // Opening shows torque alone. Power and speed are hidden but loaded, as the 50 points of
    // series 4 show.
    EXPECT_TRUE(window->series(0)->visible());
    EXPECT_FALSE(window->series(4)->visible());
    EXPECT_FALSE(window->series(8)->visible());
    EXPECT_EQ(static_cast<int>(window->series(4)->points().size()), 50);
}

// The same commands from the tool bar and from the keyboard.
struct InputCase {
    const char* name;
    // True sends the shortcut to the window, false clicks the tool button; the test body is the
    // same for both.
    bool keyboard;
};

class FileInputTest : public FileCommandsTest, public ::testing::WithParamInterface<InputCase> {
protected:
    void command(QToolButton* button, const QKeySequence& keys) {
        if (GetParam().keyboard) {
            // Qt matches window shortcuts only in the active window, so without this the key could
            // go unanswered.
            window->activateWindow();
            // Only the first key combination of the sequence is sent, which is enough for
            // shortcuts of a single combination.
            QTest::keyClick(window.get(), keys[0].key(), keys[0].keyboardModifiers());
        } else {
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QCoreApplication::processEvents();
    }
};

TEST_P(FileInputTest, SaveExportNewAndOpen) {
    fillExperiment(20);
    dialogs.path = home.file(QStringLiteral("input.tzu"));
    command(Control<QToolButton>(*window, "btn_Save"), QKeySequence(Qt::Key_F2));
    EXPECT_TRUE(QFile::exists(dialogs.path));
    EXPECT_EQ(window->StatusText(3), QStringLiteral("Файл сохранен - [") + dialogs.path + "]");

    dialogs.path = home.file(QStringLiteral("input.txt"));
    // Ctrl+S is the text export here; the data file is saved with F2.
    command(Control<QToolButton>(*window, "btn_SaveAs"), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_TRUE(QFile::exists(dialogs.path));
    // The one message comes from the text export; saving the data file reports only in the status
    // line.
    EXPECT_EQ(messages.messages.size(), 1u);

    command(Control<QToolButton>(*window, "btn_New"), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_TRUE(window->series(0)->points().empty());

    // The answer still names the text file from the export, so it is set back to the data file
    // before opening.
    dialogs.path = home.file(QStringLiteral("input.tzu"));
    command(Control<QToolButton>(*window, "btn_Open"), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(static_cast<int>(window->series(0)->points().size()), 20);
    EXPECT_EQ(dialogs.asked, (std::vector<QString>{"SaveDialog1", "SaveDialog2", "OpenDialog1"}));
}

INSTANTIATE_TEST_SUITE_P(Input, FileInputTest,
                         ::testing::Values(InputCase{"buttons", false}, InputCase{"shortcuts", true}),
                         [](const auto& info) { return std::string(info.param.name); });
