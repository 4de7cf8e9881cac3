// The raw-recording panel: start, progress, completion and the view of the burst.
//
// The sensor-link library fills the recorder's buffers on its own thread and posts one completion
// message per started channel; only then are the buffers read. The calculation and the files run on
// a worker thread while the window keeps serving its events (the measurement goes on meanwhile),
// with copies of the slots' sensor records, so a port lost during the processing changes nothing
// the worker reads.
#include "gui/main/mainwindow.h"
#include "core/session/measurementsession.h"
#include "gui/chart/controlchart.h"

#include <algorithm>
#include <optional>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include "core/language/language.h"
#include "core/platform/oledate.h"
#include "core/platform/trace.h"
#include "core/recording/recordchannel.h"
#include "core/settings/settings.h"
#include "gui/common/application.h"
#include "gui/common/backgroundwork.h"

namespace {

QString Text(const char* key, const char* fallback) {
    return LookupMessage(QString::fromLatin1(key), QString::fromUtf8(fallback));
}

// The experiment on screen gives way to the recorded burst: readings never saved are asked about.
bool ConfirmDiscardForView(TfrmMain& window) {
    return window.ConfirmDiscardUnsaved();
}

} // namespace

void TfrmMain::ShowRecordComment(const QString& text) {
    RecordComment->setText(text);
}

void TfrmMain::ShowRecordProgress(bool on) {
    // The gauge and the comment share their cells with the caption and the record-time box.
    title_RecordTime->setVisible(!on);
    CSpinEditTime->setVisible(!on);
    GaugeRecord->setVisible(on);
    RecordComment->setVisible(on);
}

void TfrmMain::CSpinEditTimeChange() {
    // The box brings typed numbers into its range itself (CClampingSpinBox); this keeps the value
    // there for any other way of setting it.
    const int value = CSpinEditTime->value();
    const int clamped = std::clamp(value, CSpinEditTime->minimum(), CSpinEditTime->maximum());
    if (clamped != value)
        CSpinEditTime->setValue(clamped);
}

void TfrmMain::btn_StartRecordClick() {
    if (RawRecorder || !m_session->measuring())
        return;
    const int seconds = CSpinEditTime->value();
    auto recorder = std::make_unique<CRecordAllChannels>();
    PendingRecordChannels = recorder->StartAll(m_session->handles(), seconds * kRawSamplesPerSecond);
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (!recorder->channel(slot).allocationError().isEmpty() && m_session->slotHandle(slot) >= 0)
            ShowExceptionBox(recorder->channel(slot).allocationError());
    if (PendingRecordChannels <= 0) {
        // No channel started, so no completion message will ever come: the recorder goes at once
        // and the controls stay as they are.
        PendingRecordChannels = 0;
        ShowStatusMessage(Text("msg_RecordNotStarted", "Запись не начата: датчик не ответил"));
        return;
    }
    RawRecorder = recorder.release();
    GaugeRecord->setRange(0, 2 * seconds);
    GaugeRecord->setValue(0);
    ShowRecordProgress(true);
    ShowRecordComment(QStringLiteral("...") + Text("msg_Gathering", "процесс сбора"));
    ShowStatusMessage(Text("msg_StartGathering", "Начат сбор неусредненных данных") + QStringLiteral("..."));
    Timer_Experiment->start();
    SetRecordingControls(false);
}

void TfrmMain::OnRecordProgress(std::int32_t position, std::int32_t) {
    if (!RawRecorder || m_recordProcessing)
        return;
    GaugeRecord->setValue(position);
}

void TfrmMain::OnRecordDone(std::int32_t handle, std::int32_t recorded) {
    // Messages of no running recording (stale ones after a stop, repeated ones) change nothing.
    if (!RawRecorder || m_recordProcessing || !RawRecorder->Finish(handle, recorded))
        return;
    ShowRecordComment(QStringLiteral("...") + Text("msg_Waiting", "ожидание"));
    PendingRecordChannels = PendingRecordChannels - 1;
    if (PendingRecordChannels > 0)
        return;
    ProcessRecording();
}

void TfrmMain::ProcessRecording() {
    m_recordProcessing = true;
    CRecordAllChannels& recorder = *RawRecorder;

    // The file commands wait, as during any file work; a close request waits for the end.
    m_fileWork = true;
    const std::array<QAction*, 4> items{menu_NewFile, menu_OpenFile, menu_SaveFile, menu_SaveAsText};
    const std::array<QWidget*, 4> buttons{btn_New, btn_Open, btn_Save, btn_SaveAs};
    std::array<bool, 4> itemStates{};
    std::array<bool, 4> buttonStates{};
    for (std::size_t i = 0; i < items.size(); ++i) {
        itemStates[i] = items[i]->isEnabled();
        buttonStates[i] = buttons[i]->isEnabled();
        items[i]->setEnabled(false);
        buttons[i]->setEnabled(false);
    }

    ShowRecordComment(QStringLiteral("...") + Text("msg_Accounts", "расчеты"));
    std::array<std::optional<SSensorInfo>, kSlotCount> records;
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (const SSensorInfo* sensor = m_session->slotSensor(slot))
            records[slot] = *sensor;
    const bool negativePower = ProgramOptions().NegativePower;
    CStatus made;
    CStatus converted;
    RunWhileResponsive([&] {
        made = recorder.MakeCalculations();
        std::array<const SSensorInfo*, kSlotCount> pointers{};
        for (int slot = 0; slot < kSlotCount; ++slot)
            pointers[slot] = records[slot] ? &*records[slot] : nullptr;
        converted = recorder.CalculateAll(pointers, negativePower);
    });
    // A failed slot keeps empty blocks; the processing goes on with the others.
    if (!made)
        ShowExceptionBox(made.error());
    if (!converted)
        ShowExceptionBox(converted.error());

    ShowRecordComment(Text("mas_SaveToFiles", "запись в файлы"));
    const QString summaryPath = ProgramDir + QStringLiteral("/temp.tzu");
    const double now = OleNow();
    CStatus summary;
    QStringList texts;
    QString textFailure;
    RunWhileResponsive([&] {
        summary = recorder.WriteSummaryFile(summaryPath, now);
        texts = recorder.WriteTextFiles(QDir::current().filePath(QStringLiteral("Record")), &textFailure);
    });

    delete RawRecorder;
    RawRecorder = nullptr;
    PendingRecordChannels = 0;
    m_recordProcessing = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i]->setEnabled(itemStates[i]);
        buttons[i]->setEnabled(buttonStates[i]);
    }
    m_fileWork = false;

    // A measurement that ended during the processing keeps its stopped controls.
    SetRecordingControls(m_session->measuring());
    Timer_Experiment->stop();
    ShowRecordComment(QStringLiteral("OK!"));
    ShowRecordProgress(false);

    QString failure;
    if (!summary)
        failure = summaryPath + QStringLiteral(": ") + summary.error();
    if (!textFailure.isEmpty())
        failure += (failure.isEmpty() ? QString() : QStringLiteral("; ")) + textFailure;
    if (failure.isEmpty()) {
        QStringList names;
        for (const QString& path : texts)
            names << QFileInfo(path).fileName();
        ShowStatusMessage(Text("msg_DataSaved", "Данные сохранены в файле") + QLatin1Char(' ') +
                          names.join(QStringLiteral(", ")));
    } else {
        Trace(QStringLiteral("Запись в файлы: ") + failure);
        ShowStatusMessage(Text("msg_DataNotSaved", "Данные не сохранены") + QStringLiteral(": ") + failure);
    }

    if (std::exchange(m_closeAfterFileWork, false))
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TfrmMain::AbortRecording() {
    // During the processing every channel is done and the buffers are the worker's to read.
    if (!RawRecorder || m_recordProcessing)
        return;
    // Channels still recording close their port before their buffers go (CRecordChannel::Release),
    // so the library never writes into freed memory; their completion messages are then ignored.
    delete RawRecorder;
    RawRecorder = nullptr;
    PendingRecordChannels = 0;
    Timer_Experiment->stop();
    ShowRecordProgress(false);
    ShowStatusMessage(Text("msg_RecordAborted", "Запись прервана: измерения остановлены"));
}

void TfrmMain::btn_ViewDataClick() {
    if (RawRecorder)
        return;
    // As "Новый": a running measurement is stopped first, its readings are then the unsaved ones.
    if (!StopMeasurement(true) || !ConfirmDiscardForView(*this))
        return;
    // A burst's torque and speed lie outside the ranges of a live view: the axes fit its values.
    if (OpenDataFile(ProgramDir + QStringLiteral("/temp.tzu")) && ChartControl != nullptr)
        ChartControl->FitValues();
    menu_SaveAsText->setEnabled(true);
    btn_SaveAs->setEnabled(true);
}

void TfrmMain::Timer_ExperimentTimer() {
    GaugeRecord->setValue(GaugeRecord->value() + 1);
}
