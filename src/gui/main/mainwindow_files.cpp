// The experiment on screen and its files: saving and opening data files, the text export, and the
// file commands "Новый", "Открыть...", "Сохранить" and "Сохранить как txt...".
//
// The experiment (core/session/experiment.h) does the file work; the window runs it on a worker
// thread while it keeps serving its events, with the file commands disabled, so a large file
// neither freezes the window nor holds up a running measurement's hand-overs.
#include "gui/main/mainwindow.h"
#include "core/session/measurementsession.h"

#include <new>
#include <optional>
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
#include "core/session/experiment.h"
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

// A save the system refused (a full disk, a refused link): the user learns which file and why,
// instead of believing it was written.
void ReportNotSaved(QWidget* window, const QString& path, const QString& reason) {
    ShowMessage(
        window,
        LookupMessage(QStringLiteral("msg_FileNotSaved"), QStringLiteral("Не удалось сохранить файл")) +
            QStringLiteral(":\n") + path + QStringLiteral("\n") + reason,
        LookupMessage(QStringLiteral("msg_Error"), QStringLiteral("Ошибка")), QMessageBox::Warning);
}

} // namespace

void TfrmMain::RunExperimentFileWork(const std::function<void()>& work) {
    FileWorkScope scope(*this);
    RunWhileResponsive(work);
}

bool TfrmMain::SaveDataFile(const QString& path) {
    if (Chart1->graphCount() == 0 || m_fileWork)
        return false;
    const SFileOutcome saved = m_experiment->save(
        path, [this](const std::function<void()>& work) { RunExperimentFileWork(work); }, CurrentSensor());
    if (saved.end == FileEnd::OutOfMemory) {
        ShowMessage(this, MemoryLackText(), QString(), QMessageBox::NoIcon);
        return false;
    }
    if (!saved) {
        Trace(QStringLiteral("Сохранение файла: ") + saved.error);
        ReportNotSaved(this, path, saved.error);
        return false;
    }
    emit experimentSaved(path);
    // Saved while measuring, or with readings that came during the save, the experiment still
    // has readings no file holds.
    if (!m_experiment->unsaved() && !m_session->measuring())
        m_experiment->finish();
    return true;
}

bool TfrmMain::LoadDataFile(const QString& path) {
    if (Chart1->graphCount() == 0 || m_fileWork)
        return false;
    // Read and converted off the user-interface thread; the experiment takes it below.
    CExpected<SReadDataFile> read =
        CExperiment::read(path, [this](const std::function<void()>& work) { RunExperimentFileWork(work); });
    if (!read)
        return false;
    SReadDataFile& file = *read;
    const SSensorInfo* fileSensor = file.wholeSensor();
    // Only a record read whole names the units; a file without one (temp.tzu) or cut inside it
    // leaves those of the sensor read last.
    if (fileSensor) {
        CurrentUnits().QuantityName = fileSensor->quantityName();
        CurrentUnits().UnitText = fileSensor->unitText();
        CurrentUnits().UnitScale = fileSensor->UnitScale;
    }

    ResetToNewFile();
    // The file's own sensor marks its rated limit on the chart; a file without a whole record
    // marks none rather than that of whatever sensor was read last.
    m_fileRatedValue = fileSensor ? fileSensor->RatedValue : 0.0f;
    ClearChartSeries();
    if (ChartControl != nullptr)
        ChartControl->ShowLeftAxis();
    // A picture of the file names the sensor the file was measured with, as the model label names
    // a connected one: type and range ("Q63-2K"), the type alone for a record without an ID.
    if (fileSensor)
        m_fileModelText = fileSensor->SensorID != 0 ? ModelText(*fileSensor) : fileSensor->typeName();

    const bool outOfMemory = file.outOfMemory();
    m_experiment->adopt(file);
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
    WarnOfDamagedFile(path, file.kind());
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
    ShowStartTime(m_experiment->startTime());
    setWindowTitle(AppTitle + QStringLiteral("- [") + path + QStringLiteral("]"));
    menu_SaveAsText->setEnabled(true);
    btn_SaveAs->setEnabled(true);
    return true;
}

bool TfrmMain::ExportText(const QString& path) {
    if (m_fileWork)
        return false;
    repaint();
    const SFileOutcome written = m_experiment->exportText(
        path, [this](const std::function<void()>& work) { RunExperimentFileWork(work); });
    if (written.end == FileEnd::OutOfMemory) {
        ShowMessage(this, MemoryLackText(), QString(), QMessageBox::NoIcon);
        return false;
    }
    if (!written) {
        Trace(QStringLiteral("Сохранение текста: ") + written.error);
        ReportNotSaved(this, path, written.error);
    }
    return static_cast<bool>(written);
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
    if (!m_experiment->unsaved() || !ReadAskUnsaved())
        return true;
    const auto answer = ShowMessage(
        this,
        LookupMessage(QStringLiteral("msg_NotSaved"), QStringLiteral("Эксперимент не сохранён. Продолжить?")),
        LookupMessage(QStringLiteral("msg_Warning"), QStringLiteral("Предупреждение")), QMessageBox::Question,
        QMessageBox::Ok | QMessageBox::Cancel);
    if (answer != QMessageBox::Ok)
        return false;
    m_experiment->finish();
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
