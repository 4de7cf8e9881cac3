// The experiment on screen and its files: saving and opening data files, the text export, and the
// file commands "Новый", "Открыть...", "Сохранить" and "Сохранить как txt...".
//
// The chart's points are taken on the user-interface thread as copies that share every full chunk
// with the chart (microseconds, whatever the length of the experiment); converting, writing,
// syncing and reading the file run on a worker thread while the window keeps serving its events,
// with the file commands disabled, so a large file neither freezes the window nor holds up a
// running measurement's hand-overs.
#include "gui/main/mainwindow.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFrame>
#include <QToolButton>
#include <QVector>

#include "core/datafile/datafile.h"
#include "core/datafile/loadcheck.h"
#include "core/datafile/textexport.h"
#include "core/chart/charttitles.h"
#include "core/language/language.h"
#include "core/platform/trace.h"
#include "core/settings/settings.h"
#include "core/sensors/conversions.h"
#include "core/sensors/currentunits.h"
#include "core/sensors/sensorparams.h"
#include "core/theme/currentcolors.h"
#include "gui/common/backgroundwork.h"
#include "gui/chart/chartgraph.h"
#include "gui/chart/chartsetup.h"
#include "gui/chart/controlchart.h"
#include "gui/common/filedialogs.h"
#include "gui/main/fileworkscope.h"
#include "gui/common/messagebox.h"
#include "gui/sensors/controlindic.h"
#include "qcustomplot.h"

namespace {

QString MemoryLackText() {
    return QStringLiteral("Недостаточно памяти для выполнения операции");
}

// What a file operation needs of the chart, taken on the user-interface thread: the copies share the
// full chunks of points with the chart's graphs and hold their own copy of the last, partly filled
// one, so the worker reads them while a running measurement goes on appending to the originals and
// neither side ever copies the experiment.
struct ChartSnapshot {
    SExperimentData meta; // header, sensor record and titles; no points
    std::array<Chart::CChunkedPoints, ChartSeries::kCount> points;
};

ChartSnapshot TakeSnapshot(const TfrmMain& window) {
    ChartSnapshot snapshot;
    snapshot.meta.header = window.ExperimentHeader;
    if (const SSensorInfo* sensor = window.ExperimentSensor())
        snapshot.meta.sensor = *sensor;
    for (int i = 0; i < ChartSeries::kCount; ++i) {
        if (const CChartGraph* graph = window.series(i)) {
            snapshot.meta.series[static_cast<std::size_t>(i)].title = graph->name();
            snapshot.points[static_cast<std::size_t>(i)] = graph->points();
        }
    }
    return snapshot;
}

// The snapshot's points as a data file holds them (worker thread); throws std::bad_alloc.
SExperimentData ToExperiment(const ChartSnapshot& snapshot) {
    SExperimentData data = snapshot.meta;
    for (std::size_t i = 0; i < data.series.size(); ++i) {
        const Chart::CChunkedPoints& points = snapshot.points[i];
        CSeriesData& series = data.series[i];
        series.reserve(points.size());
        for (std::size_t k = 0; k < points.size(); ++k)
            series.append(points.time(k), points.value(k));
    }
    return data;
}

// A block's points widened back into the chart's 64-bit reals, with their level of detail (worker
// thread); throws std::bad_alloc. The file keeps the order the chart had, so it is kept here too.
Chart::CSeriesStore ToChartSeries(const CSeriesData& series) {
    Chart::CChunkedPoints points;
    points.appendPairs(std::span<const float>(series.xy.data(), 2 * series.count()));
    return Chart::CSeriesStore(std::move(points));
}

// Converts the blocks on two threads, even and odd ones (most of the work is new memory the kernel
// clears, which two cores do in half the time), each block's file copy freed once converted. Gives
// the number of blocks converted: a block that did not fit in memory, and every block after it,
// stays empty.
int ConvertInTwo(SExperimentData& data, std::array<Chart::CSeriesStore, ChartSeries::kCount>& points) {
    std::array<bool, ChartSeries::kCount> failed{};
    const auto convert = [&](std::size_t first) {
        for (std::size_t i = first; i < points.size(); i += 2) {
            try {
                points[i] = ToChartSeries(data.series[i]);
                data.series[i].xy = {}; // the file's copy is no longer needed
            } catch (const std::bad_alloc&) {
                failed[i] = true;
            }
        }
    };
    try {
        std::thread odd(convert, 1);
        convert(0);
        odd.join();
    } catch (const std::system_error&) {
        // No second thread to be had: all blocks here.
        convert(0);
        convert(1);
    }
    const auto firstFailed =
        static_cast<std::size_t>(std::find(failed.begin(), failed.end(), true) - failed.begin());
    for (std::size_t i = firstFailed; i < points.size(); ++i)
        points[i] = {};
    return static_cast<int>(firstFailed);
}

// A save the system refused (a full disk, a refused link): the user learns which file and why,
// instead of believing it was written.
void ReportNotSaved(QWidget* window, const QString& path, const QString& reason) {
    ShowMessage(
        window,
        LookupMessage(QStringLiteral("msg_FileNotSaved"), QStringLiteral("Не удалось сохранить файл")) +
            QStringLiteral(":\n") + path + QStringLiteral("\n") + reason,
        LookupMessage(QStringLiteral("msg_Error"), QStringLiteral("Ошибка")), QMessageBox::Warning);
}

// Whether the block where reading ended had its title read.
bool TitleWasRead(LoadEnd end) {
    return end != LoadEnd::ShortCount && end != LoadEnd::ShortTitle;
}

} // namespace

bool TfrmMain::SaveDataFile(const QString& path) {
    if (Chart1->graphCount() == 0 || m_fileWork)
        return false;
    ExperimentHeader.Version = kDataFileVersion;
    const ChartSnapshot snapshot = TakeSnapshot(*this);
    // Readings that arrive while the file is written are not in it: they make the experiment unsaved
    // again.
    const bool unsavedBefore = std::exchange(m_unsavedReadings, false);
    // A slot that lost its sensor (ports lost) has no record; the file then carries the defaults,
    // never bytes of a record that is gone.
    SSensorInfo fallback;
    CSensorParams::SetDefaults(fallback);

    CStatus saved;
    bool outOfMemory = false;
    {
        FileWorkScope scope(*this);
        RunWhileResponsive([&] {
            try {
                saved = ::SaveDataFile(path, ToExperiment(snapshot), fallback);
            } catch (const std::bad_alloc&) {
                outOfMemory = true;
            }
        });
    }
    if (outOfMemory || !saved)
        m_unsavedReadings = m_unsavedReadings || unsavedBefore;
    if (outOfMemory) {
        ShowMessage(this, MemoryLackText(), QString(), QMessageBox::NoIcon);
        return false;
    }
    if (!saved) {
        Trace(QStringLiteral("Сохранение файла: ") + saved.error());
        ReportNotSaved(this, path, saved.error());
        return false;
    }
    // Saved while measuring, or with readings that came during the save, the experiment still
    // has readings no file holds.
    if (!m_unsavedReadings && !Measuring)
        emit experimentFinished();
    return true;
}

bool TfrmMain::LoadDataFile(const QString& path) {
    if (Chart1->graphCount() == 0 || m_fileWork)
        return false;
    std::optional<CExpected<SLoadedDataFile>> read;
    // The points in the chart's form, made on the worker as well; a block that did not fit in
    // memory, and every block after it, stays empty.
    std::array<Chart::CSeriesStore, ChartSeries::kCount> points;
    int convertedBlocks = ChartSeries::kCount;
    {
        FileWorkScope scope(*this);
        RunWhileResponsive([&] {
            read = ::LoadDataFile(path);
            if (!read->has_value())
                return;
            convertedBlocks = ConvertInTwo(read->value().data, points);
        });
    }
    if (!read->has_value())
        return false;
    const SLoadedDataFile& loaded = read->value();
    ExperimentHeader = loaded.data.header;
    // Only a record read whole names the units; a file without one (temp.tzu) or cut inside it
    // leaves those of the sensor read last.
    if (loaded.data.header.Version == kDataFileVersion && loaded.data.sensor) {
        CurrentUnits().QuantityName = loaded.data.sensor->quantityName();
        CurrentUnits().UnitText = loaded.data.sensor->unitText();
        CurrentUnits().UnitScale = loaded.data.sensor->UnitScale;
    }

    ResetToNewFile();
    // The file's own sensor marks its rated limit on the chart; a file without a whole record
    // marks none rather than that of whatever sensor was read last.
    m_fileRatedValue = loaded.data.header.Version == kDataFileVersion && loaded.data.sensor
                           ? loaded.data.sensor->RatedValue
                           : 0.0f;
    ClearChartSeries();
    if (ChartControl != nullptr)
        ChartControl->ShowLeftAxis();
    // A picture of the file names the sensor the file was measured with, as the model label names
    // a connected one: type and range ("Q63-2K"), the type alone for a record without an ID.
    if (loaded.data.header.Version == kDataFileVersion && loaded.data.sensor)
        m_fileModelText = loaded.data.sensor->SensorID != 0 ? ModelText(*loaded.data.sensor)
                                                            : loaded.data.sensor->typeName();

    const bool outOfMemory = loaded.end == LoadEnd::OutOfMemory || convertedBlocks < ChartSeries::kCount;
    for (int i = 0; i < ChartSeries::kCount && i < Chart1->graphCount(); ++i) {
        const CSeriesData& series = loaded.data.series[static_cast<std::size_t>(i)];
        CChartGraph* graph = ChartGraph(Chart1, i);
        if (!graph)
            continue;
        // Blocks after the one where the file ended were never read and keep their titles; so does
        // the last one when the file ended before its title.
        const bool reached =
            loaded.end == LoadEnd::Complete || (loaded.endSeries >= 0 && i <= loaded.endSeries);
        if (!reached)
            continue;
        if (i < loaded.endSeries || TitleWasRead(loaded.end) || loaded.end == LoadEnd::Complete)
            graph->setName(series.title);
        // Moved in from the worker: no copy here.
        if (i < convertedBlocks)
            graph->setStore(std::move(points[static_cast<std::size_t>(i)]));
    }
    if (outOfMemory)
        ShowMessage(this, LookupMessage(QStringLiteral("msg_MemoryLack"), MemoryLackText()), QString(),
                    QMessageBox::NoIcon);

    // The points take the graph colours of the theme in force, not the design pens.
    ColourSeriesOfFile(Chart1, CurrentColors());
    for (int i = 0; i < Chart1->graphCount(); ++i)
        Chart1->graph(i)->setVisible(true);
    if (ChartControl == nullptr)
        Chart1->xAxis->rescale(); // the controller sets the view in ShowTorqueChart
    Chart1->replot();
    WarnOfDamagedFile(path, KindOfLoad(loaded));
    return true;
}

void TfrmMain::WarnOfDamagedFile(const QString& path, DataFileKind kind) {
    // What could be read is on the chart; the user learns that it is not the whole experiment.
    QString text;
    if (kind == DataFileKind::Incomplete)
        text = LookupMessage(QStringLiteral("msg_IncompleteFile"),
                             QStringLiteral("Файл неполный, показано то, что удалось прочитать"));
    else if (kind == DataFileKind::NotADataFile)
        text = LookupMessage(QStringLiteral("msg_NotDataFile"),
                             QStringLiteral("Файл не является файлом данных"));
    else
        return;
    ShowMessage(this, text + QStringLiteral(":\n") + path,
                LookupMessage(QStringLiteral("msg_Warning"), QStringLiteral("Предупреждение")),
                QMessageBox::Warning);
}

bool TfrmMain::OpenDataFile(const QString& path) {
    ResetToNewFile();
    ClearChartSeries();
    if (!LoadDataFile(path))
        return false;
    // The left axis names the quantity and the unit of CurrentUnits.
    if (ChartControl != nullptr) {
        ChartControl->ShowTorqueChart();
    } else {
        Chart1->yAxis->setLabel(Chart::TorqueAxisTitle(
            Chart::SUnits{CurrentUnits().QuantityName, CurrentUnits().UnitText, CurrentUnits().UnitScale}));
        Chart1->replot();
    }

    SetIndicatorsIdle();
    Panel_Indicator->show();
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const CChartGraph* torque = series(ChartSeries::kTorque + slot);
        if (SlotIndicators[slot] != nullptr && torque != nullptr && !torque->points().empty()) {
            SlotIndicators[slot]->SetDigitColour(QColor::fromRgb(CurrentColors().LitDigit));
            SlotIndicators[slot]->EnableTitle(true);
        }
    }
    ShowStartTime(ExperimentStart());
    setWindowTitle(AppTitle + QStringLiteral("- [") + path + QStringLiteral("]"));
    menu_SaveAsText->setEnabled(true);
    btn_SaveAs->setEnabled(true);
    return true;
}

bool TfrmMain::ExportText(const QString& path) {
    if (m_fileWork)
        return false;
    repaint();
    const ChartSnapshot snapshot = TakeSnapshot(*this);
    CStatus written;
    bool outOfMemory = false;
    {
        FileWorkScope scope(*this);
        RunWhileResponsive([&] {
            try {
                written = ::ExportText(path, ToExperiment(snapshot));
            } catch (const std::bad_alloc&) {
                outOfMemory = true;
            }
        });
    }
    if (outOfMemory) {
        ShowMessage(this, MemoryLackText(), QString(), QMessageBox::NoIcon);
        return false;
    }
    if (!written) {
        Trace(QStringLiteral("Сохранение текста: ") + written.error());
        ReportNotSaved(this, path, written.error());
    }
    return written.has_value();
}

void TfrmMain::ClearChartSeries() {
    // What the chart controller's Reset does to the series; harmless to repeat after it.
    for (int i = 0; i < Chart1->graphCount(); ++i) {
        if (CChartGraph* graph = series(i))
            graph->clearPoints();
        Chart1->graph(i)->setVisible(false);
    }
    Chart1->replot();
}

// ---- commands ----

bool TfrmMain::ConfirmDiscardUnsaved() {
    if (!m_unsavedReadings || !ReadAskUnsaved())
        return true;
    const auto answer = ShowMessage(
        this,
        LookupMessage(QStringLiteral("msg_NotSaved"), QStringLiteral("Эксперимент не сохранён. Продолжить?")),
        LookupMessage(QStringLiteral("msg_Warning"), QStringLiteral("Предупреждение")), QMessageBox::Question,
        QMessageBox::Ok | QMessageBox::Cancel);
    if (answer != QMessageBox::Ok)
        return false;
    emit experimentFinished();
    return true;
}

void TfrmMain::menu_NewFileClick() {
    if (m_fileWork)
        return;
    // A running measurement is stopped first; its readings are then the unsaved experiment.
    if (StopMeasurement(true) && ConfirmDiscardUnsaved()) {
        ResetToNewFile();
        ClearChartSeries();
    }
}

void TfrmMain::menu_OpenFileClick() {
    if (m_fileWork)
        return;
    // The file comes first, the question to stop after it.
    ensureFileDialogs();
    const QString path = RunFileDialog(*OpenDialog1);
    if (path.isEmpty() || !StopMeasurement(true) || !ConfirmDiscardUnsaved())
        return;
    if (OpenDataFile(path))
        NoteRecentFile(path);
}

void TfrmMain::menu_SaveFileClick() {
    if (m_fileWork)
        return;
    ensureFileDialogs();
    const QString path = RunFileDialog(*SaveDialog1);
    if (path.isEmpty() || !SaveDataFile(path))
        return;
    ShowStatusMessage(LookupMessage(QStringLiteral("msg_FileSaved"), QStringLiteral("Файл сохранен")) +
                      QStringLiteral(" - [") + path + QStringLiteral("]"));
    setWindowTitle(AppTitle + QStringLiteral("- [") + path + QStringLiteral("]"));
    NoteRecentFile(path);
    menu_SaveAsText->setEnabled(true);
    // The button follows its menu item, as everywhere else.
    btn_SaveAs->setEnabled(true);
}

void TfrmMain::menu_SaveAsTextClick() {
    if (m_fileWork)
        return;
    ensureFileDialogs();
    const QString path = RunFileDialog(*SaveDialog2);
    if (path.isEmpty() || !ExportText(path))
        return;
    ShowMessage(this,
                LookupMessage(QStringLiteral("msg_FileSaved"), QStringLiteral("Файл сохранен")) +
                    QStringLiteral("!\n") + path,
                LookupMessage(QStringLiteral("msg_Information"), QStringLiteral("Уведомление")),
                QMessageBox::Information);
}

bool TfrmMain::RunFileWork(const std::function<void()>& work) {
    if (m_fileWork) {
        // Inside other file work the guard is already up; a second one would lift it too early.
        RunWhileResponsive(work);
        return !m_closeAfterFileWork;
    }
    bool closeAsked = false;
    {
        FileWorkScope scope(*this);
        RunWhileResponsive(work);
        closeAsked = m_closeAfterFileWork;
    }
    return !closeAsked;
}
