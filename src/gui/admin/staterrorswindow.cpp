#include "gui/admin/staterrorswindow.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QStyle>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <QToolButton>

#include "core/diagnostics/debugfile.h"
#include "core/diagnostics/statistics.h"
#include "core/language/language.h"
#include "core/platform/savefile.h"
#include "gui/admin/staterrorsmodel.h"
#include "gui/common/backgroundwork.h"
#include "gui/common/filedialogs.h"
#include "gui/common/languagerows.h"
#include "gui/common/messagebox.h"
#include "ui_staterrorswindow.h"

namespace {

QString allFiles() {
    return LookupMessage(QStringLiteral("msg_AllFiles"), QStringLiteral("Все файлы")) +
           QStringLiteral(" (*.*)");
}

} // namespace

TfrmStatErrors::TfrmStatErrors(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      ui(std::make_unique<Ui::TfrmStatErrors>()), m_model(new CStatErrorsModel(this)) {
    ui->setupUi(this);
    ui->Stat->setModel(m_model);
    ui->Stat->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    ui->Stat->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    connect(ui->SpeedButton1, &QToolButton::clicked, this, &TfrmStatErrors::SpeedButton1Click);
    connect(ui->SpeedButton2, &QToolButton::clicked, this, &TfrmStatErrors::SpeedButton2Click);
    FollowLanguage(this, 170, [this](CLanguageReader& r) {
        static constexpr SLanguageRow captions[] = {
            {"", "tt_StatErrors"},
            {"SpeedButton1", "tt_StatErrorsOpen"},
            {"SpeedButton2", "tt_StatErrorsSave"},
        };
        KeepCaptions(r, this, captions);
        static constexpr SLanguageRow hints[] = {
            {"SpeedButton1", "ht_StatErrorsOpen"},
            {"SpeedButton2", "ht_StatErrorsSave"},
        };
        KeepHints(r, this, hints);
    });
}

TfrmStatErrors::~TfrmStatErrors() = default;

QTableView* TfrmStatErrors::grid() const {
    return ui->Stat;
}

void TfrmStatErrors::fitDateAndTimeColumns() {
    // The date and time columns are as wide as their longest text can be (a date of the locale's
    // short format with two-digit day and month, the texts of an invalid date or time), so the
    // default width of the other columns never cuts them; the rows need not all be measured.
    const QFontMetrics metrics(ui->Stat->font());
    SDebugRecord sample;
    sample.Date = 46383; // 27.12.2026: two-digit day and month
    sample.Time = 0.99;  // 23:45:36
    const SInvalidTexts invalid = m_model->invalidText();
    // The cell's text margins on both sides, and the grid line.
    const int padding =
        2 * (ui->Stat->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, ui->Stat) + 1) + 6;
    for (const int column : {1, 2}) {
        const QString texts[] = {ErrorStatistics::RecordCell(sample, column, invalid),
                                 column == 1 ? invalid.date : invalid.time,
                                 m_model->headerData(column, Qt::Horizontal).toString()};
        int width = ui->Stat->horizontalHeader()->defaultSectionSize();
        for (const QString& text : texts)
            width = std::max(width, metrics.horizontalAdvance(text) + padding);
        ui->Stat->setColumnWidth(column, width);
    }
}

void TfrmStatErrors::PrepareGrid() {
    m_model->prepare();
    ui->Label_File->clear();
}

bool TfrmStatErrors::LoadStatistics(const QString& path) {
    if (m_loading)
        return false;
    m_loading = true;
    ui->SpeedButton1->setEnabled(false);
    ui->SpeedButton2->setEnabled(false);
    // debug.dat only ever grows: its records are read and decoded on a worker thread while this
    // thread keeps the windows alive; the view then formats only the cells it shows.
    std::optional<CExpected<SDebugFileContents>> result;
    RunWhileResponsive([&] { result.emplace(ReadDebugFile(path)); });
    ui->SpeedButton1->setEnabled(true);
    ui->SpeedButton2->setEnabled(true);
    m_loading = false;
    if (!result)
        return false;
    if (!*result) {
        // A missing file is the usual case before the first long run: nothing to say. One that is
        // there but refused (too large, no regular file) is named with the reason.
        if (QFileInfo::exists(path))
            ShowMessage(this,
                        LookupMessage(QStringLiteral("msg_FileReadError"),
                                      QStringLiteral("Не удалось прочитать файл")) +
                            QStringLiteral(" \"") + QDir::toNativeSeparators(path) + QStringLiteral("\": ") +
                            result->error(),
                        LookupMessage(QStringLiteral("msg_Error"), QStringLiteral("Ошибка")),
                        QMessageBox::Critical);
        return false;
    }
    m_model->setRecords(std::move((*result)->records));
    fitDateAndTimeColumns();
    ui->Label_File->setText(QFileInfo(path).fileName());
    return true;
}

bool TfrmStatErrors::SaveStatistics(const QString& path) {
    const auto& records = m_model->records();
    const SInvalidTexts invalidText = CStatErrorsModel::invalidDateText();
    const CStatus saved = SaveFileAtomically(
        path, [&](QIODevice& out) { return ErrorStatistics::WriteCsv(out, records, invalidText); });
    if (!saved) {
        ShowMessage(
            this,
            LookupMessage(QStringLiteral("msg_FileWriteError"), QStringLiteral("Не удалось записать файл")) +
                QStringLiteral(" \"") + QDir::toNativeSeparators(path) + QStringLiteral("\": ") +
                saved.error(),
            LookupMessage(QStringLiteral("msg_Error"), QStringLiteral("Ошибка")), QMessageBox::Critical);
        return false;
    }
    return true;
}

void TfrmStatErrors::SpeedButton1Click() {
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({LookupMessage(QStringLiteral("msg_DebugFiles"), QStringLiteral("Файлы с инфой")) +
                               QStringLiteral("  (*.dat)"),
                           allFiles()});
    const QString path = RunFileDialog(dialog);
    if (!path.isEmpty())
        LoadStatistics(path);
}

void TfrmStatErrors::SpeedButton2Click() {
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("CSV (*.csv)"), allFiles()});
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    const QString path = RunFileDialog(dialog);
    if (!path.isEmpty())
        SaveStatistics(path);
}

void TfrmStatErrors::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    // Centred on the screen the first time; later the user's place stays.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
