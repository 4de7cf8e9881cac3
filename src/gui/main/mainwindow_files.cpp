// The experiment on screen and its files: saving and opening data files, the text export, and the
// file commands "Новый", "Открыть...", "Сохранить" and "Сохранить как txt...".
//
// The chart's points are copied on the user-interface thread (a copy of 13 × 1,000,000 points takes
// a few tens of milliseconds); writing, syncing and reading the file run on a worker thread while
// the window keeps serving its events, with the file commands disabled, so a large file neither
// freezes the window nor holds up a running measurement's hand-overs.
#include "gui/main/mainwindow.h"

#include <new>
#include <optional>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFrame>
#include <QToolButton>
#include <QVector>

#include "core/datafile/datafile.h"
#include "core/datafile/textexport.h"
#include "core/language/language.h"
#include "core/platform/trace.h"
#include "core/sensors/currentunits.h"
#include "core/sensors/sensorparams.h"
#include "core/theme/currentcolors.h"
#include "gui/main/backgroundwork.h"
#include "gui/main/controlchart.h"
#include "gui/main/filedialogs.h"
#include "gui/main/messagebox.h"
#include "gui/sensors/controlindic.h"
#include "qcustomplot.h"

namespace {

QString MemoryLackText() {
    return QStringLiteral("Недостаточно памяти для выполнения операции");
}

// The chart's points as a data file holds them; throws std::bad_alloc when they do not fit.
ExperimentData CollectExperiment(const TfrmMain& window) {
    ExperimentData data;
    data.header = window.ExperimentHeader;
    if (const SSensorInfo* sensor = window.CurrentSensor())
        data.sensor = *sensor;
    for (int i = 0; i < ChartSeries::kCount; ++i) {
        const QCPGraph* graph = window.series(i);
        if (graph == nullptr)
            continue;
        SeriesData& series = data.series[static_cast<std::size_t>(i)];
        series.title = graph->name();
        const QSharedPointer<QCPGraphDataContainer> points = graph->data();
        series.reserve(static_cast<std::size_t>(points->size()));
        for (const QCPGraphData& point : *points)
            series.append(point.key, point.value);
    }
    return data;
}

// Widens a block's points back into the chart's 64-bit reals; throws std::bad_alloc.
void FillGraph(QCPGraph& graph, const SeriesData& series) {
    QVector<QCPGraphData> points;
    points.reserve(static_cast<qsizetype>(series.count()));
    for (std::size_t i = 0; i < series.count(); ++i)
        points.append(QCPGraphData(series.x(i), series.y(i)));
    // The file keeps the order the chart had; keys are not sorted again.
    graph.data()->set(points, true);
}

// Whether the block where reading ended had its title read.
bool TitleWasRead(LoadEnd end) {
    return end != LoadEnd::ShortCount && end != LoadEnd::ShortTitle;
}

} // namespace

// While file work runs: the file commands and the start of a measurement are held disabled, the
// cursor says so, and a close request waits for the end (its handler then runs again).
class TfrmMain::FileWorkScope final {
    Q_DISABLE_COPY_MOVE(FileWorkScope)

public:
    explicit FileWorkScope(TfrmMain& window) : m_window(window) {
        m_window.m_fileWork = true;
        for (QAction* item : items())
            m_actionStates.push_back(item->isEnabled());
        for (QWidget* button : buttons())
            m_buttonStates.push_back(button->isEnabled());
        for (QAction* item : items())
            item->setEnabled(false);
        for (QWidget* button : buttons())
            button->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~FileWorkScope() {
        QApplication::restoreOverrideCursor();
        const auto itemList = items();
        for (std::size_t i = 0; i < itemList.size(); ++i)
            itemList[i]->setEnabled(m_actionStates[i]);
        const auto buttonList = buttons();
        for (std::size_t i = 0; i < buttonList.size(); ++i)
            buttonList[i]->setEnabled(m_buttonStates[i]);
        m_window.m_fileWork = false;
        if (std::exchange(m_window.m_closeAfterFileWork, false))
            QMetaObject::invokeMethod(&m_window, &QWidget::close, Qt::QueuedConnection);
    }

private:
    std::array<QAction*, 5> items() const {
        return {m_window.menu_NewFile, m_window.menu_OpenFile, m_window.menu_SaveFile,
                m_window.menu_SaveAsText, m_window.menu_Start};
    }
    std::array<QWidget*, 5> buttons() const {
        return {m_window.btn_New, m_window.btn_Open, m_window.btn_Save, m_window.btn_SaveAs,
                m_window.btn_Start};
    }

    TfrmMain& m_window;
    std::vector<bool> m_actionStates;
    std::vector<bool> m_buttonStates;
};

bool TfrmMain::SaveDataFile(const QString& path) {
    if (Chart1->graphCount() == 0 || m_fileWork)
        return false;
    ExperimentHeader.Version = kDataFileVersion;
    std::optional<ExperimentData> data;
    try {
        data = CollectExperiment(*this);
    } catch (const std::bad_alloc&) {
        ShowMessage(this, MemoryLackText(), QString(), QMessageBox::NoIcon);
        return false;
    }
    // A slot that lost its sensor (ports lost) has no record; the file then carries the defaults,
    // never bytes of a record that is gone.
    SSensorInfo fallback;
    CSensorParams::SetDefaults(fallback);

    Status saved;
    {
        FileWorkScope scope(*this);
        RunWhileResponsive([&] { saved = ::SaveDataFile(path, *data, fallback); });
    }
    if (!saved)
        Trace(QStringLiteral("Сохранение файла: ") + saved.error());
    return saved.has_value();
}

bool TfrmMain::LoadDataFile(const QString& path) {
    if (Chart1->graphCount() == 0 || m_fileWork)
        return false;
    std::optional<Expected<LoadedDataFile>> read;
    {
        FileWorkScope scope(*this);
        RunWhileResponsive([&] { read = ::LoadDataFile(path); });
    }
    if (!read->has_value())
        return false;
    const LoadedDataFile& loaded = read->value();
    ExperimentHeader = loaded.data.header;
    // Only a record read whole names the units; a file without one (temp.tzu) or cut inside it
    // leaves those of the sensor read last.
    if (loaded.data.header.Version == kDataFileVersion && loaded.data.sensor) {
        CurrentUnits().QuantityName = loaded.data.sensor->quantityName();
        CurrentUnits().UnitText = loaded.data.sensor->unitText();
        CurrentUnits().UnitScale = loaded.data.sensor->UnitScale;
    }

    ResetToNewFile();
    ClearChartSeries();
    if (ChartControl != nullptr)
        ChartControl->ShowLeftAxis();

    bool outOfMemory = loaded.end == LoadEnd::OutOfMemory;
    for (int i = 0; i < ChartSeries::kCount && i < Chart1->graphCount(); ++i) {
        const SeriesData& series = loaded.data.series[static_cast<std::size_t>(i)];
        QCPGraph* graph = Chart1->graph(i);
        graph->data()->clear();
        // Blocks after the one where the file ended were never read and keep their titles; so does
        // the last one when the file ended before its title.
        const bool reached =
            loaded.end == LoadEnd::Complete || (loaded.endSeries >= 0 && i <= loaded.endSeries);
        if (!reached)
            continue;
        if (i < loaded.endSeries || TitleWasRead(loaded.end) || loaded.end == LoadEnd::Complete)
            graph->setName(series.title);
        try {
            FillGraph(*graph, series);
        } catch (const std::bad_alloc&) {
            graph->data()->clear();
            outOfMemory = true;
            break;
        }
    }
    if (outOfMemory)
        ShowMessage(this, LookupMessage(QStringLiteral("msg_MemoryLack"), MemoryLackText()), QString(),
                    QMessageBox::NoIcon);

    for (int i = 0; i < Chart1->graphCount(); ++i)
        Chart1->graph(i)->setVisible(true);
    if (ChartControl == nullptr)
        Chart1->rescaleAxes(); // the controller sets the view in ShowTorqueChart
    Chart1->replot();
    return true;
}

void TfrmMain::OpenDataFile(const QString& path) {
    ResetToNewFile();
    ClearChartSeries();
    if (!LoadDataFile(path))
        return;
    // The left axis names the quantity and the unit of CurrentUnits.
    if (ChartControl != nullptr) {
        ChartControl->ShowTorqueChart();
    } else {
        Chart1->yAxis->setLabel(CurrentUnits().QuantityName + QStringLiteral(", ") + CurrentUnits().UnitText);
        Chart1->replot();
    }

    SetIndicatorsIdle();
    Panel_Indicator->show();
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const QCPGraph* torque = series(ChartSeries::kTorque + slot);
        if (SlotIndicators[slot] != nullptr && torque != nullptr && !torque->data()->isEmpty()) {
            SlotIndicators[slot]->SetDigitColour(QColor::fromRgb(CurrentColors().LitDigit));
            SlotIndicators[slot]->EnableTitle(true);
        }
    }
    ShowStartTime(ExperimentStart());
    setWindowTitle(AppTitle + QStringLiteral("- [") + path + QStringLiteral("]"));
    menu_SaveAsText->setEnabled(true);
    btn_SaveAs->setEnabled(true);
}

bool TfrmMain::ExportText(const QString& path) {
    if (m_fileWork)
        return false;
    repaint();
    std::optional<ExperimentData> data;
    try {
        data = CollectExperiment(*this);
    } catch (const std::bad_alloc&) {
        ShowMessage(this, MemoryLackText(), QString(), QMessageBox::NoIcon);
        return false;
    }
    Status written;
    {
        FileWorkScope scope(*this);
        RunWhileResponsive([&] { written = ::ExportText(path, *data); });
    }
    if (!written)
        Trace(QStringLiteral("Сохранение текста: ") + written.error());
    return written.has_value();
}

void TfrmMain::ClearChartSeries() {
    // What the chart controller's Reset does to the series; harmless to repeat after it.
    for (int i = 0; i < Chart1->graphCount(); ++i) {
        Chart1->graph(i)->data()->clear();
        Chart1->graph(i)->setVisible(false);
    }
    Chart1->replot();
}

// ---- commands ----

void TfrmMain::menu_NewFileClick() {
    if (m_fileWork)
        return;
    if (StopMeasurement(true)) {
        ResetToNewFile();
        ClearChartSeries();
    }
}

void TfrmMain::menu_OpenFileClick() {
    if (m_fileWork)
        return;
    // The file comes first, the question to stop after it.
    const QString path = RunFileDialog(*OpenDialog1);
    if (path.isEmpty() || !StopMeasurement(true))
        return;
    OpenDataFile(path);
}

void TfrmMain::menu_SaveFileClick() {
    if (m_fileWork)
        return;
    const QString path = RunFileDialog(*SaveDialog1);
    if (path.isEmpty() || !SaveDataFile(path))
        return;
    ShowStatusMessage(LookupMessage(QStringLiteral("msg_FileSaved"), QStringLiteral("Файл сохранен")) +
                      QStringLiteral(" - [") + path + QStringLiteral("]"));
    setWindowTitle(AppTitle + QStringLiteral("- [") + path + QStringLiteral("]"));
    menu_SaveAsText->setEnabled(true);
    // The button follows its menu item, as everywhere else.
    btn_SaveAs->setEnabled(true);
}

void TfrmMain::menu_SaveAsTextClick() {
    if (m_fileWork)
        return;
    const QString path = RunFileDialog(*SaveDialog2);
    if (path.isEmpty() || !ExportText(path))
        return;
    ShowMessage(this,
                LookupMessage(QStringLiteral("msg_FileSaved"), QStringLiteral("Файл сохранен")) +
                    QStringLiteral("!\n") + path,
                LookupMessage(QStringLiteral("msg_Information"), QStringLiteral("Уведомление")),
                QMessageBox::Information);
}
