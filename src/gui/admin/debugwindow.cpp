/*
 * Keeps a newest-first log of coded events and shows a chosen slot's counters on request. An event
 * code picks its text from m_eventTexts, which is rebuilt on a language change; lines already in
 * the list keep their old wording unless a repeat renews the top one. m_top describes the first
 * row of the list, so code that adds or clears rows has to keep the two in step. The slot links
 * supply the port handles for both the counters on screen and the records appended to the debug
 * file, which the statistics window then loads.
 */
#include "gui/admin/debugwindow.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTime>
#include <QToolButton>

#include <utility>

#include "core/diagnostics/debugfile.h"
#include "core/diagnostics/linkcounters.h"
#include "core/language/language.h"
#include "core/platform/applocale.h"
#include "core/platform/cp1251.h"
#include "core/platform/oledate.h"
#include "core/platform/programdir.h"
#include "core/platform/savefile.h"
#include "core/platform/trace.h"
#include "gui/admin/staterrorswindow.h"
#include "gui/common/messagebox.h"
#include "ui_debugwindow.h"
#include "gui/common/languagerows.h"

TfrmDebug::TfrmDebug(SSlotLinks links, TfrmStatErrors* statistics, QWidget* parent)
    // A tool window of its parent: it stays above the main window, not above the dialogs opened
    // from there.
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TfrmDebug>()), m_links(std::move(links)), m_statistics(statistics) {
    ui->setupUi(this);
    ui->ListBox_Log->setToolTip(QStringLiteral("Последние %1 событий, новые сверху").arg(kMaxLogLines));
    FollowLanguage(this, 170, [this](CLanguageReader& r) { applyLanguage(r); });
    // EventText returns an empty string for every code while this table is empty, so it is filled
    // here, before the object can receive an event.
    loadEventTexts([](const QString& key, const QString& text) { return LookupMessage(key, text); });
    ui->ComboBox_NSens->setCurrentIndex(0);
    connect(ui->SpeedButton4, &QToolButton::clicked, this, &TfrmDebug::SpeedButton4Click);
    connect(ui->SpeedButton5, &QToolButton::clicked, this, &TfrmDebug::SpeedButton5Click);
    connect(ui->SpeedButton2, &QToolButton::clicked, this, &TfrmDebug::SpeedButton2Click);
    connect(ui->SpeedButton3, &QToolButton::clicked, this, &TfrmDebug::SpeedButton3Click);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TfrmDebug::BitBtn1Click);
}

// Defined where ui_debugwindow.h is included, since deleting the form through unique_ptr needs its
// complete type.
TfrmDebug::~TfrmDebug() = default;

// The lookup is a parameter so that one table of keys and built-in texts serves both the
// constructor, which uses LookupMessage, and applyLanguage, which uses the reader it was given.
void TfrmDebug::loadEventTexts(const std::function<QString(const QString&, const QString&)>& lookup) {
    // By event code; the codes followed by a number end with " = ".
    static constexpr std::pair<const char*, const char*> events[] = {
        {"msg_EventThreadCreated", "Поток создан"},
        {"msg_EventThreadDestroyed", "Поток разрушен"},
        {"msg_EventIdTimeout", "Идентификатор не найден. Таймаут"},
        {"msg_EventDeviceLost", "Устройство потеряно. Ошибка = "},
        {"msg_EventSamplesLost", "Потеряны отсчёты. Кадров = "},
        {"msg_EventQueueOverflow", "Переполнение очереди показаний. Всего = "},
        {"msg_EventReadError", "Ошибка чтения порта. Ошибка  = "},
        {"msg_EventReadTimeout", "Ошибка чтения порта. Таймаут"},
        {"msg_EventReadErrorTotal", "Ошибка чтения порта. Общее кол-во = "},
        {"msg_EventClrDtr", "Ошибка ClrDtr"},
        {"msg_EventSetDtr", "Ошибка SetDtr"},
    };
    // The empty entry at index 0 makes the event code the index itself: code 1 gives "Поток
    // создан", code 11 "Ошибка SetDtr". The order of the rows above is therefore fixed by the
    // codes, and a row inserted in the middle would shift the texts after it. Assigning a new list
    // also drops the previous language's texts.
    m_eventTexts = QStringList{QString()};
    for (const auto& [key, text] : events)
        m_eventTexts << lookup(QString::fromLatin1(key), QString::fromUtf8(text));
}

void TfrmDebug::applyLanguage(CLanguageReader& r) {
    static constexpr SLanguageRow captions[] = {
        {"", "tt_Debug"},
        {"SpeedButton4", "tt_DebugSave"},
        {"SpeedButton2", "tt_DebugStatistics"},
        {"GroupBox_Log", "tt_DebugLog"},
        {"GroupBox_DiagnInfo", "tt_DebugDiagnostics"},
        {"Label_NSens", "tt_DebugSensorNumber"},
        {"SpeedButton3", "tt_DebugRefresh"},
        {"BitBtn1", "tt_Close"},
    };
    KeepCaptions(r, this, captions);
    static constexpr SLanguageRow hints[] = {
        {"SpeedButton4", "ht_DebugSave"},
        {"SpeedButton5", "ht_DebugClear"},
        {"SpeedButton2", "ht_DebugStatistics"},
        {"SpeedButton3", "ht_DebugRefresh"},
        {"Edit_Restart", "ht_DebugRestart"},
        {"Edit_KadrErr", "ht_DebugFrameErrors"},
        {"Edit_NumFrames", "ht_DebugFrames"},
        {"Edit_WasPreparedValues", "ht_DebugAveraged"},
        {"Edit_NOverflowBuffPort", "ht_DebugPortOverflows"},
        {"Edit_NOverflowBuff", "ht_DebugBufferOverflows"},
        {"Edit_NErrorsClearDTR", "ht_DebugDtrErrors"},
        {"Edit_NErrorsOverflow", "ht_DebugRxOverflows"},
    };
    KeepHints(r, this, hints);
    // The lambda holds the reader by reference, which is sound because loadEventTexts calls it
    // only before returning and does not store it.
    loadEventTexts([&r](const QString& key, const QString& text) {
        return r.byDefault(QStringLiteral("Messages"), key, text);
    });
    // This hint is set apart from the table above because its %1 has to be replaced by the line
    // limit, so the text shown follows kMaxLogLines.
    ui->ListBox_Log->setToolTip(r.byDefault(QStringLiteral("Hints"), QStringLiteral("ht_DebugLogLines"),
                                            QStringLiteral("Последние %1 событий, новые сверху"))
                                    .arg(kMaxLogLines));
}

// Hands out the widget itself, not a copy: a caller that inserts or removes the first row would
// leave m_top describing a different line.
QListWidget* TfrmDebug::log() const {
    return ui->ListBox_Log;
}

QString TfrmDebug::EventText(std::int32_t code, std::int32_t number) const {
    // The filled table has 12 entries, so codes 1 to 11 pass, while 0, negative and larger codes
    // give an empty text.
    if (code < 1 || code >= m_eventTexts.size())
        return {};
    QString text = m_eventTexts[code];
    // Events that carry a count or an error code show it after their text (a language file's
    // text loses its trailing blank to the reader).
    if (code == 4 || code == 5 || code == 6 || code == 7 || code == 9) {
        // The blank is added only where it is missing: code 4 with number 5 ends in "Ошибка = 5"
        // whether or not the looked-up text kept its last blank.
        if (!text.endsWith(QLatin1Char(' ')))
            text += QLatin1Char(' ');
        text += QString::number(number);
    }
    return text;
}

void TfrmDebug::AddLogEvent(std::int32_t code, std::int32_t number) {
    AddLogEvent(code, number, QDateTime::currentDateTime());
}

void TfrmDebug::AddLogEvent(std::int32_t code, std::int32_t number, const QDateTime& now) {
    QListWidget* list = ui->ListBox_Log;
    // The number is not compared, only the code, and an event with another code in between ends
    // the run. The second is counted from the line's first event, not from the latest repeat:
    // events at 0, 400 and 900 ms share one line, and one at 1000 ms starts a new one. The check
    // first <= now matters when the clock is set back, as the negative difference would otherwise
    // pass for less than 1000.
    const bool repeat = m_top && list->count() > 0 && m_top->code == code && m_top->first <= now &&
                        m_top->first.msecsTo(now) < 1000;
    if (repeat) {
        // The line keeps the time of its first event, and the number shown is that of the newest.
        // A third event with code 10 gives "<time> (x3) - Ошибка ClrDtr".
        ++m_top->count;
        // The count stands right after the time, where a narrow list does not cut it off.
        list->item(0)->setText(m_top->time + QStringLiteral(" (x%1) - ").arg(m_top->count) +
                               EventText(code, number));
        return;
    }
    const QString time = AppLocale::current().toString(now.time(), AppLocale::longTimeFormat());
    // The count starts at 1 for the event itself, so the first repeat shows x2. The formatted time
    // is stored because a repeat rebuilds the whole line.
    m_top = STopLine{code, now, 1, time};
    // Row 0 is the row m_top stands for. Trimming below works from the other end and so leaves it
    // alone; takeItem only detaches a row, which is why the loop deletes it.
    list->insertItem(0, time + QStringLiteral(" - ") + EventText(code, number));
    // A port that fails for hours must not fill the memory: the oldest lines go.
    while (list->count() > kMaxLogLines)
        delete list->takeItem(list->count() - 1);
}

bool TfrmDebug::AppendDiagnosticRecord(int slot) {
    // Without a captured record the method returns before it touches the file.
    const auto record = CaptureDebugRecord(m_links.portHandle(slot), m_links.sensorId(slot), OleNow());
    if (!record)
        return false;
    // A failed write goes to the trace and the return value, with no message box, unlike SaveLog.
    const CStatus appended = AppendDebugRecord(ProgramFile(DebugFileName()), *record);
    if (!appended)
        Trace(QStringLiteral("debug.dat: ") + appended.error());
    return appended.has_value();
}

void TfrmDebug::RefreshDiagnInfo() {
    // currentIndex is -1 when nothing is selected; slot 0 is read then.
    const int slot = std::max(0, ui->ComboBox_NSens->currentIndex());
    // Every field is emptied first, so a failed call leaves no value of an earlier one.
    for (QLineEdit* field : {ui->Edit_Restart, ui->Edit_KadrErr, ui->Edit_NumFrames,
                             ui->Edit_WasPreparedValues, ui->Edit_NOverflowBuffPort, ui->Edit_NOverflowBuff,
                             ui->Edit_NKadrInBuff, ui->Edit_NErrorsClearDTR, ui->Edit_NErrorsOverflow})
        field->clear();
    const auto info = ReadDiagnInfo(m_links.portHandle(slot));
    if (!info)
        return;
    ui->Edit_Restart->setText(QString::number(info->Restart));
    ui->Edit_KadrErr->setText(QString::number(info->KadrErr));
    ui->Edit_NumFrames->setText(QString::number(info->NumFrames));
    ui->Edit_WasPreparedValues->setText(QString::number(info->WasPreparedValues));
    ui->Edit_NOverflowBuffPort->setText(QString::number(info->NOverflowBuffPort));
    ui->Edit_NOverflowBuff->setText(QString::number(info->NOverflowBuff));
    ui->Edit_NKadrInBuff->setText(QString::number(info->NKadrInBuff));
    ui->Edit_NErrorsClearDTR->setText(QString::number(info->NErrorsClearDTR));
    // NComPortErrors and ComErrors are not shown; Edit_NErrorsOverflow stays empty.
}

bool TfrmDebug::SaveLog(const QString& path) {
    QByteArray text;
    // Each row is converted to code page 1251 and ends with CR LF, the last one included. An empty
    // log is still saved, as an empty file.
    for (int i = 0; i < ui->ListBox_Log->count(); ++i)
        text += ToCp1251(ui->ListBox_Log->item(i)->text()) + "\r\n";
    // Written aside and renamed into place: a failed save keeps the previous err.log and the list.
    const CStatus saved = SaveBytesAtomically(path, text);
    if (saved)
        return true;
    ShowMessage(
        this,
        LookupMessage(QStringLiteral("msg_FileWriteError"), QStringLiteral("Не удалось записать файл")) +
            QStringLiteral(" \"") + QDir::toNativeSeparators(path) + QStringLiteral("\": ") + saved.error(),
        LookupMessage(QStringLiteral("msg_Error"), QStringLiteral("Ошибка")), QMessageBox::Critical);
    return false;
}

void TfrmDebug::SpeedButton4Click() {
    const QString path = ProgramFile(QStringLiteral("err.log"));
    // SaveLog has already shown its own message on failure, so only success is reported here.
    if (SaveLog(path))
        ShowMessage(this,
                    LookupMessage(QStringLiteral("msg_LogSaved"), QStringLiteral("Журнал записан в файл")) +
                        QStringLiteral(" \"") + QDir::toNativeSeparators(path) + QStringLiteral("\""),
                    LookupMessage(QStringLiteral("msg_Information"), QStringLiteral("Уведомление")),
                    QMessageBox::Information);
}

void TfrmDebug::SpeedButton5Click() {
    ui->ListBox_Log->clear();
    // The remembered event goes with its row, so the next event starts a fresh line with a count
    // of 1, even if it has the same code and comes within the second.
    m_top.reset();
}

void TfrmDebug::SpeedButton2Click() {
    if (!m_statistics)
        return;
    // Opened from here, it belongs here while it is open: it comes up in front of this window, not
    // behind it. Its owner (who destroys it) stays the one it was made with.
    QWidget* const owner = m_statistics->parentWidget();
    // The flags are passed along with each change of parent because setParent without them would
    // clear the window type and embed the dialog in its new parent.
    const Qt::WindowFlags flags = m_statistics->windowFlags();
    // Reparenting also moves ownership: until the old parent is restored after exec, destroying
    // this window would destroy the statistics window too.
    m_statistics->setParent(this, flags);
    m_statistics->PrepareGrid();
    m_statistics->LoadStatistics(ProgramFile(DebugFileName()));
    // Blocks in a nested event loop until the dialog closes; other events are still handled
    // meanwhile, so objects can change or vanish before the next line.
    m_statistics->exec();
    if (m_statistics) // QPointer: a role change or the end of the program may have taken it
        m_statistics->setParent(owner, flags);
}

void TfrmDebug::SpeedButton3Click() {
    RefreshDiagnInfo();
}

void TfrmDebug::BitBtn1Click() {
    // Hiding leaves the list and m_top in place, so events can still be logged and folded while
    // the window is out of sight.
    hide();
}
