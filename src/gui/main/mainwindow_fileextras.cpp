// The file menu beyond the data file and the text table: a picture of the chart, the experiment as
// CSV for a spreadsheet, the recent files list, and data files that come from outside the open
// dialog (the command line, a drop on the window, the recent files list).
#include "gui/main/mainwindow.h"

#include <array>
#include <new>

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "core/datafile/csvexport.h"
#include "core/datafile/datafilename.h"
#include "core/datafile/recentfiles.h"
#include "core/language/language.h"
#include "core/platform/applocale.h"
#include "core/platform/savefile.h"
#include "core/platform/trace.h"
#include "core/session/experiment.h"
#include "core/sensors/sensorparams.h"
#include "gui/common/backgroundwork.h"
#include "gui/chart/chartgraph.h"
#include "gui/chart/chartpicture.h"
#include "gui/common/filedialogs.h"
#include "gui/main/fileworkscope.h"
#include "gui/common/messagebox.h"
#include "qcustomplot.h"

namespace {

// The first local data file a drag carries, or an empty text.
QString DroppedDataFile(const QMimeData* mime) {
    if (mime == nullptr || !mime->hasUrls())
        return {};
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile() && IsDataFileName(url.toLocalFile()))
            return url.toLocalFile();
    return {};
}

// Takes a data file dropped anywhere on the main window. The file opens after the drop has ended:
// the questions it may ask (stop the measurement, discard unsaved readings) must not hold up the
// program the file was dragged from.
class DataFileDrop final : public QObject {
public:
    DataFileDrop(TfrmMain& window) : QObject(&window), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &m_window)
            return false;
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (!DroppedDataFile(drag->mimeData()).isEmpty()) {
                drag->acceptProposedAction();
                return true;
            }
            return false;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QString path = DroppedDataFile(drop->mimeData());
            if (path.isEmpty())
                return false;
            drop->acceptProposedAction();
            QTimer::singleShot(0, &m_window,
                               [window = &m_window, path] { window->OpenFileFromOutside(path); });
            return true;
        }
        default:
            return false;
        }
    }

private:
    TfrmMain& m_window;
};

QString FileSavedText() {
    return LookupMessage(QStringLiteral("msg_FileSaved"), QStringLiteral("Файл сохранен"));
}

} // namespace

void TfrmMain::buildFileExtras() {
    // After "Сохранить как txt...", before the separator and "Выход".
    QAction* before = nullptr;
    const QList<QAction*> items = menu_MenuFile->actions();
    const qsizetype textAt = items.indexOf(menu_SaveAsText);
    if (textAt >= 0 && textAt + 1 < items.size())
        before = items[textAt + 1];

    menu_SaveAsCsv = new QAction(QStringLiteral("Сохранить как CSV..."), this);
    menu_SaveAsCsv->setObjectName(QStringLiteral("menu_SaveAsCsv"));
    menu_SaveAsCsv->setToolTip(QStringLiteral("Сохранить как таблицу для электронных таблиц"));
    menu_SavePicture = new QAction(QStringLiteral("Сохранить график как рисунок..."), this);
    menu_SavePicture->setObjectName(QStringLiteral("menu_SavePicture"));
    menu_SavePicture->setToolTip(QStringLiteral("Сохранить график как рисунок PNG, SVG или PDF"));
    menu_MenuFile->insertAction(before, menu_SaveAsCsv);
    menu_MenuFile->insertAction(before, menu_SavePicture);
    menu_RecentFiles = new QMenu(QStringLiteral("Последние файлы"), menu_MenuFile);
    menu_RecentFiles->setObjectName(QStringLiteral("menu_RecentFiles"));
    menu_MenuFile->insertSeparator(before);
    menu_MenuFile->insertMenu(before, menu_RecentFiles);

    // The CSV has what the text table has, so it is offered when the text table is.
    menu_SaveAsCsv->setEnabled(menu_SaveAsText->isEnabled());
    connect(menu_SaveAsText, &QAction::changed, menu_SaveAsCsv,
            [this] { menu_SaveAsCsv->setEnabled(menu_SaveAsText->isEnabled()); });
    connect(menu_SaveAsCsv, &QAction::triggered, this, &TfrmMain::menu_SaveAsCsvClick);
    connect(menu_SavePicture, &QAction::triggered, this, &TfrmMain::menu_SavePictureClick);

    setAcceptDrops(true);
    installEventFilter(new DataFileDrop(*this));
    RefreshRecentFilesMenu();
}

void TfrmMain::registerFileExtrasLanguage() {
    // After the main window's own menu texts (group 20), before its captions.
    m_fileExtrasLanguageGroup = RegisterLanguageGroup(25, [this](CLanguageReader& r) {
        const QString section = QStringLiteral("Menu");
        menu_SaveAsCsv->setText(
            r.byDefault(section, QStringLiteral("cm_SaveAsCsv"), QStringLiteral("Сохранить как CSV...")));
        menu_SavePicture->setText(r.byDefault(section, QStringLiteral("cm_SavePicture"),
                                              QStringLiteral("Сохранить график как рисунок...")));
        menu_RecentFiles->setTitle(
            r.byDefault(section, QStringLiteral("cm_RecentFiles"), QStringLiteral("Последние файлы")));
        const QString hints = QStringLiteral("Hints");
        menu_SaveAsCsv->setToolTip(
            r.byDefault(hints, QStringLiteral("ht_SaveAsCsv"),
                        QStringLiteral("Сохранить как таблицу для электронных таблиц")));
        menu_SavePicture->setToolTip(
            r.byDefault(hints, QStringLiteral("ht_SavePicture"),
                        QStringLiteral("Сохранить график как рисунок PNG, SVG или PDF")));
    });
}

QString TfrmMain::PictureTitle() const {
    QString model = m_fileModelText;
    if (model.isEmpty() && Label_Model->text() != QLatin1String("Unknown"))
        model = Label_Model->text();
    const QString start = StatusText(2).trimmed();
    if (model.isEmpty())
        return start;
    return start.isEmpty() ? model : model + QStringLiteral("    ") + start;
}

bool TfrmMain::SaveChartPicture(const QString& path) {
    const CStatus saved = ::SaveChartPicture(*Chart1, path, PictureTitle());
    if (!saved)
        Trace(QStringLiteral("Сохранение рисунка: ") + saved.error());
    return saved.has_value();
}

bool TfrmMain::ExportCsv(const QString& path) {
    if (m_fileWork)
        return false;
    // Made and written on a worker while the window keeps serving its events, as for the text table.
    const SFileOutcome written =
        m_experiment->exportCsv(path, SpreadsheetCsvStyle(AppLocale::current()),
                                [this](const std::function<void()>& work) { RunExperimentFileWork(work); });
    if (!written)
        Trace(QStringLiteral("Сохранение CSV: ") + written.error);
    return static_cast<bool>(written);
}

namespace {

void ReportSave(TfrmMain* window, bool saved, const QString& path) {
    if (saved) {
        window->ShowStatusMessage(FileSavedText() + QStringLiteral(" - [") + path + QStringLiteral("]"));
        return;
    }
    // A new command says when it could not write, instead of leaving the user to believe it did.
    ShowMessage(
        window,
        LookupMessage(QStringLiteral("msg_FileNotSaved"), QStringLiteral("Не удалось сохранить файл")) +
            QStringLiteral(":\n") + path,
        LookupMessage(QStringLiteral("msg_Error"), QStringLiteral("Ошибка")), QMessageBox::Warning);
}

} // namespace

void TfrmMain::menu_SavePictureClick() {
    if (m_fileWork)
        return;
    ensureFileDialogs();
    QString path = RunFileDialog(*m_savePictureDialog);
    if (path.isEmpty())
        return;
    // A name without a picture suffix gets the default one rather than a failure.
    if (!PictureFormatOf(path))
        path += QStringLiteral(".png");
    ReportSave(this, SaveChartPicture(path), path);
}

void TfrmMain::menu_SaveAsCsvClick() {
    if (m_fileWork)
        return;
    ensureFileDialogs();
    const QString path = RunFileDialog(*m_saveCsvDialog);
    if (path.isEmpty())
        return;
    ReportSave(this, ExportCsv(path), path);
}

// ---- files from outside ----

void TfrmMain::OpenFileFromOutside(const QString& path) {
    if (m_fileWork || path.isEmpty())
        return;
    // What the open dialog allows: an existing file, not a folder.
    const QFileInfo file(path);
    if (!file.isFile()) {
        ShowMessage(this,
                    LookupMessage(QStringLiteral("msg_FileNotFound"), QStringLiteral("Файл не найден")) +
                        QStringLiteral(":\n") + path,
                    LookupMessage(QStringLiteral("msg_Warning"), QStringLiteral("Предупреждение")),
                    QMessageBox::Warning);
        return;
    }
    if (!StopMeasurement(true) || !ConfirmDiscardUnsaved())
        return;
    if (OpenDataFile(file.absoluteFilePath()))
        NoteRecentFile(file.absoluteFilePath());
}

void TfrmMain::OpenCommandLineFile() {
    OpenFileFromOutside(m_commandLineFile);
}

// ---- recent files ----

void TfrmMain::NoteRecentFile(const QString& path) {
    RecentFiles::Store(RecentFiles::Added(RecentFiles::Load(), path));
    RefreshRecentFilesMenu();
}

void TfrmMain::RefreshRecentFilesMenu() {
    menu_RecentFiles->clear();
    const QStringList files = RecentFiles::Load();
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString path = files[i];
        // "&1 name" gives each entry its number as the accelerator; "&" in a name is doubled.
        QString caption = QStringLiteral("&%1 %2").arg(i + 1).arg(
            QString(path).replace(QLatin1Char('&'), QStringLiteral("&&")));
        QAction* item = menu_RecentFiles->addAction(caption);
        item->setObjectName(QStringLiteral("menu_RecentFile%1").arg(i + 1));
        item->setData(path);
        connect(item, &QAction::triggered, this, [this, path] {
            if (!QFileInfo(path).isFile()) {
                // A file moved or deleted since: it leaves the list, and the user learns why.
                RecentFiles::Store(RecentFiles::Removed(RecentFiles::Load(), path));
                // The menu is rebuilt after the triggered signal has returned.
                QTimer::singleShot(0, this, &TfrmMain::RefreshRecentFilesMenu);
            }
            OpenFileFromOutside(path);
        });
    }
    menu_RecentFiles->setEnabled(!files.isEmpty());
}
