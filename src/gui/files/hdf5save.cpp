#include "gui/files/hdf5save.h"

#include <array>
#include <new>

#include <QAction>
#include <QFileDialog>
#include <QMenu>

#include "core/datafile/hdf5export.h"
#include "core/platform/trace.h"
#include "core/settings/benchslots.h"
#include "core/session/experiment.h"
#include "core/session/measurementsession.h"
#include "core/settings/settings.h"
#include "gui/chart/chartgraph.h"
#include "gui/common/filedialogs.h"
#include "gui/common/messagebox.h"
#include "gui/main/mainwindow.h"

namespace {

QString ItemText() {
    return QStringLiteral("Сохранить как HDF5...");
}

QString ItemHint() {
    return QStringLiteral("Сохранить для программ анализа данных (Python, MATLAB, Julia, R)");
}

} // namespace

CHdf5Save::CHdf5Save(TfrmMain& window, QMenu& fileMenu, QAction* after, QAction& textTable)
    : QObject(&window), m_window(window), m_textTable(textTable) {
    setObjectName(QStringLiteral("Hdf5Save"));
    m_item = new QAction(ItemText(), this);
    m_item->setObjectName(QStringLiteral("menu_SaveAsHdf5"));
    m_item->setToolTip(ItemHint());
    const QList<QAction*> items = fileMenu.actions();
    const qsizetype afterAt = items.indexOf(after);
    fileMenu.insertAction(afterAt >= 0 && afterAt + 1 < items.size() ? items[afterAt + 1] : nullptr, m_item);

    // The file holds what the text table has, so it is offered when the text table is; that item
    // is also held disabled while other file work runs.
    m_item->setEnabled(m_textTable.isEnabled());
    connect(&m_textTable, &QAction::changed, m_item, [this] { m_item->setEnabled(m_textTable.isEnabled()); });
    connect(m_item, &QAction::triggered, this, &CHdf5Save::menuClick);

    // After the window's own menu texts (group 20), with its other file items.
    const LanguageGroup texts = [this](CLanguageReader& r) { applyTexts(r); };
    m_texts = CLanguageGroupRegistration(25, texts);
    ApplyActiveLanguage(texts);
}

void CHdf5Save::applyTexts(CLanguageReader& r) {
    m_item->setText(r.byDefault(QStringLiteral("Menu"), QStringLiteral("cm_SaveAsHdf5"), ItemText()));
    m_item->setToolTip(r.byDefault(QStringLiteral("Hints"), QStringLiteral("ht_SaveAsHdf5"), ItemHint()));
}

void CHdf5Save::menuClick() {
    if (m_window.FileWorkRunning())
        return;
    if (!m_dialog) {
        m_dialog = new QFileDialog(&m_window);
        m_dialog->setObjectName(QStringLiteral("SaveDialog5"));
        m_dialog->setAcceptMode(QFileDialog::AcceptSave);
        m_dialog->setFileMode(QFileDialog::AnyFile);
        m_dialog->setNameFilters({QStringLiteral("HDF5 files (*.h5 *.hdf5)")});
        m_dialog->setDefaultSuffix(QStringLiteral("h5"));
        m_dialog->setDirectory(m_window.ProgramDir);
    }
    const QString path = RunFileDialog(*m_dialog);
    if (path.isEmpty())
        return;
    if (save(path))
        m_window.ShowStatusMessage(
            LookupMessage(QStringLiteral("msg_FileSaved"), QStringLiteral("Файл сохранен")) +
            QStringLiteral(" - [") + path + QStringLiteral("]"));
}

bool CHdf5Save::save(const QString& path) {
    if (m_window.FileWorkRunning())
        return false;
    // Copies of the graphs' points that share their full chunks with the chart: a measurement
    // appending meanwhile copies nothing.
    SExperimentData meta;
    meta.header = m_window.experiment().header();
    if (const SSensorInfo* sensor = m_window.ExperimentSensor())
        meta.sensor = *sensor;
    std::array<Chart::CChunkedPoints, ChartSeries::kCount> points;
    for (int i = 0; i < ChartSeries::kCount; ++i)
        if (const CChartGraph* graph = m_window.series(i)) {
            meta.series[static_cast<std::size_t>(i)].title = graph->name();
            points[static_cast<std::size_t>(i)] = graph->points();
        }
    // What the window knows of an experiment it measured besides slot 1's record: the other slots'
    // records, the pair of the derived channels, the averaging and filter in force. An opened file
    // carries none of the last two, so none is claimed for it.
    Hdf5Extras extras;
    if (!m_window.ShowsOpenedFile()) {
        for (int slot = 1; slot < TfrmMain::kSlotCount; ++slot)
            if (const SSensorInfo* record = m_window.session().slotSensor(slot))
                meta.moreSensors[static_cast<std::size_t>(slot - 1)] = *record;
        meta.pair = ReadDerivedPair();
        extras.averagingSeconds = ProgramOptions().PeriodMomentSec;
        extras.filterCode = ProgramOptions().TypeFilter;
    }

    CStatus written;
    bool outOfMemory = false;
    m_window.RunFileWork([&] {
        try {
            SExperimentData data = meta;
            for (std::size_t i = 0; i < data.series.size(); ++i) {
                data.series[i].reserve(points[i].size());
                for (std::size_t k = 0; k < points[i].size(); ++k)
                    data.series[i].append(points[i].time(k), points[i].value(k));
            }
            written = ExportHdf5(path, data, extras);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
    });
    if (outOfMemory)
        written = SError{QStringLiteral("out of memory")};
    if (!written) {
        Trace(QStringLiteral("Сохранение HDF5: ") + written.error());
        ShowMessage(
            &m_window,
            LookupMessage(QStringLiteral("msg_FileNotSaved"), QStringLiteral("Не удалось сохранить файл")) +
                QStringLiteral(":\n") + path + QStringLiteral("\n") + written.error(),
            LookupMessage(QStringLiteral("msg_Error"), QStringLiteral("Ошибка")), QMessageBox::Warning);
    }
    return written.has_value();
}
