#include "gui/main/mainwindow.h"
#include "core/language/interfacewords.h"
#include "gui/admin/calibrationwindow.h"
#include "gui/chart/chartgraph.h"
#include "core/session/experiment.h"
#include "core/session/livereadings.h"
#include "core/session/measurementsession.h"
#include "core/sensors/sensorparams.h"

#include <algorithm>
#include <mutex>

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>

#include "core/chart/chartseries.h"
#include "core/datafile/datafilename.h"
#include "core/platform/programdir.h"
#include "core/recording/recordchannel.h"
#include "core/platform/trace.h"
#include "core/role/rolerights.h"
#include "core/role/userrole.h"
#include "core/version/programversion.h"
#include "gui/common/application.h"
#include "gui/common/icons.h"
#include "gui/common/messagebox.h"
#include "gui/files/hdf5save.h"
#include "core/language/language.h"
#include "core/settings/optionlists.h"
#include "core/settings/settings.h"
#include "gui/chart/chartcursor.h"
#include "gui/chart/chartsetup.h"
#include "gui/chart/controlchart.h"
#include "gui/sensors/controlindic.h"
#include "gui/sensors/soundalert.h"
#include "qcustomplot.h"

namespace {

// The live main window, for the library's post function. The library posts from its own threads;
// the lock keeps a post from racing the window's destruction.
std::mutex g_liveLock;
TfrmMain* g_liveWindow = nullptr;

} // namespace

TfrmMain::TfrmMain(const QStringList& arguments, QWidget* parent) : QMainWindow(parent) {
    Trace(QStringLiteral("Конструктор frmMain"));
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Программа отображения результатов измерений"));
    setWindowIcon(MakeIcon(IconKind::Program));
    // Before the controls, which show them.
    m_session = new CMeasurementSession(this);
    m_session->setSensorLookup([this](std::int32_t id, SSensorInfo& record, LookupStore* store) {
        return CSensorParams(static_cast<const SUnitWords&>(*this)).Lookup(id, record, store);
    });
    m_experiment = new CExperiment(this);

    buildMenu();
    buildTopBar();
    buildLeftPanel();
    buildChart();
    buildToolPanels();
    buildStatusBar();
    buildTimers();
    connectControls();
    buildFileExtras();

    resize(kDesignWidth, kDesignHeight);
    if (const QScreen* screen = this->screen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // The zero-setting dialog owns its mode flag and clears it when it is created.
    LSensorTitle->clear();
    Chart1->yAxis->setLabel(QString());

    // Every start begins as the Operator; a role with a password waits for the login dialog.
    CommandLineRole = ::CommandLineRole(arguments);
    SetCurrentUserRole(RoleNeedsPassword(CommandLineRole) ? std::uint8_t(Operator) : CommandLineRole);

    ProgramDir = ::ProgramDir();
    // The file dialogs take it when they are made (ensureFileDialogs).
    m_commandLineFile = ::CommandLineFile(arguments);

    Label_Model->setText(QStringLiteral("Unknown"));

    SetTitle(ApplicationTitle());

    CreateSlotObjects();
    followSession();

    ResetToNewFile();
    registerLanguageGroups();
    registerFileExtrasLanguage();
    // "Сохранить как HDF5...", after the CSV, the other export for other programs.
    new CHdf5Save(*this, *menu_MenuFile, menu_SaveAsCsv, *menu_SaveAsText);

    std::lock_guard lock(g_liveLock);
    g_liveWindow = this;
}

TfrmMain::~TfrmMain() {
    // An open calibration window is a child that Qt would destroy only after this object has
    // stopped being a TfrmMain, and its destroyed hook clears FCalibration: it goes first, while the
    // window is whole (its readers stop, its registry values are written).
    delete FCalibration;
    {
        std::lock_guard lock(g_liveLock);
        if (g_liveWindow == this)
            g_liveWindow = nullptr;
    }
    unregisterLanguageGroups();
    if (m_fileExtrasLanguageGroup >= 0)
        UnregisterLanguageGroup(m_fileExtrasLanguageGroup);
    // A recording still running closes its port before its buffers go (CRecordChannel::Release).
    delete RawRecorder;
    RawRecorder = nullptr;
    DestroySlotObjects();
    // The experiment goes with the window's children; the chart must not draw its series after.
    ShowExperimentSeries(Chart1, nullptr);
}

const std::array<QString, 5>& TfrmMain::PowerUnitTexts() {
    return CurrentInterfaceWords().powerUnits;
}

CChartGraph* TfrmMain::series(int index) const {
    return ChartGraph(Chart1, index);
}

// ---- operations ----

void TfrmMain::ResetToNewFile() {
    m_experiment->clear();
    m_fileModelText.clear();
    m_fileRatedValue.reset();
    ShowOverload(false);
    for (CControlIndicUpg* indicator : SlotIndicators)
        if (indicator)
            indicator->Clear();
    LoadProgramOptions([this](bool on) {
        if (SoundAlert)
            SoundAlert->SetEnabled(on);
    });
    const SProgramOptions& options = ProgramOptions();
    ComboBoxPeriodMoment->setCurrentIndex(PeriodToIndex(options.PeriodMomentSec));
    ShowFilterInForce();
    if (CB_IncreaseCapacity->isChecked() != options.AddTochnost) {
        // A change of state acts like the user's click: the option is written and confirmed.
        CB_IncreaseCapacity->setChecked(options.AddTochnost);
        CB_IncreaseCapacityClick();
    }
    SetStatusText(1, QString());
    SetStatusText(2, QString());
    ApplySlotTitles();
    if (ChartControl)
        ChartControl->Reset();
    if (m_chartCursor)
        m_chartCursor->ClearSelection();
    RB_VisibleMoment->setChecked(true);
    SetMeasuringControls(false);
    SetRecordingControls(false);
    menu_SaveFile->setEnabled(false);
    menu_SaveAsText->setEnabled(false);
    btn_Save->setEnabled(false);
    btn_SaveAs->setEnabled(false);
    Panel_Indicator->hide();
}

void TfrmMain::SetMeasuringControls(bool on) {
    menu_Start->setEnabled(!on);
    btn_Start->setEnabled(!on);
    menu_Stop->setEnabled(on);
    btn_Stop->setEnabled(on);
    SetRecordingControls(on);
}

void TfrmMain::SetRecordingControls(bool on) {
    CSpinEditTime->setEnabled(on);
    btn_StartRecord->setEnabled(on);
    btn_ViewData->setEnabled(on);
    menu_Stop->setEnabled(on);
    btn_Stop->setEnabled(on);
}

void TfrmMain::ShowStatusMessage(const QString& text) {
    SetStatusText(3, text);
}

void TfrmMain::SetTitle(const QString& text) {
    SetApplicationTitle(text);
    AppTitle = text;
    setWindowTitle(AppTitle + QStringLiteral(" v.") + GetShortVersion());
}

void TfrmMain::ApplySlotTitles() {
    for (int slot = 0; slot < kSlotCount; ++slot)
        m_experiment->setTitle(Chart::TorqueSeries(slot), GetSlotTitle(slot));
}

void TfrmMain::SetFilterListEntries(const QStringList& entries) {
    const int previous = LB_Filter->currentIndex();
    LB_Filter->clear();
    LB_Filter->addItems(entries);
    LB_Filter->setCurrentIndex(ReselectedPosition(previous, LB_Filter->count()));
    ShowFilterInForce();
}

void TfrmMain::ShowFilterInForce() {
    // The box shows the filter in force, also one its list does not offer (the Operator's short
    // list and a stored "no filter"): then its name stands in the box with no entry selected.
    const std::int32_t code = ProgramOptions().TypeFilter;
    const int position = FilterCodeToIndex(code);
    LB_Filter->setPlaceholderText(FilterName(code, UnitHertzText, NoFilterText));
    LB_Filter->setCurrentIndex(position < LB_Filter->count() ? position : -1);
}

void TfrmMain::SetStatusText(int panel, const QString& text) {
    if (panel < 0 || panel >= int(StatusPanels.size()))
        return;
    QLabel* shown = StatusPanels[panel];
    shown->setText(text);
    // A note longer than its panel is cut on screen (the more so at a large scale): the whole text is
    // its tool tip.
    shown->setToolTip(text);
    // The role must be read whole, also while the measurement's notes crowd the bar: panel 0 is
    // never narrower than its text.
    if (panel == 0)
        shown->setMinimumWidth(std::max(kRolePanelWidth, shown->sizeHint().width()));
}

QString TfrmMain::StatusText(int panel) const {
    return panel >= 0 && panel < int(StatusPanels.size()) ? StatusPanels[panel]->text() : QString();
}

void TfrmMain::ApplyRoleControls(std::uint8_t role) {
    const SRoleRights rights = RoleRights(role);
    menu_MenuAdministration->menuAction()->setVisible(rights.administrationMenu);
    menu_PortState->setVisible(rights.portState);
    menu_SetSensorZero->setVisible(rights.setSensorZero);
    Panel_Admin->setVisible(rights.panelAdmin);
    Panel_Root->setVisible(rights.panelRoot);
}

// ---- close and shutdown ----

void TfrmMain::CloseWithoutAsking() {
    m_closeWithoutAsking = true;
    close();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    if (m_closed) {
        event->accept();
        return;
    }
    if (m_fileWork) {
        // A file is being written or read: the window closes once that has ended.
        m_closeAfterFileWork = true;
        event->ignore();
        return;
    }
    if (!StopMeasurement(!m_closeWithoutAsking)) {
        event->ignore();
        return;
    }
    // Readings no file holds are asked about as "Новый" asks; a signal's end asks nothing and leaves
    // them in the journal for the next start.
    if (!m_closeWithoutAsking && !ConfirmDiscardUnsaved()) {
        event->ignore();
        return;
    }
    SavePlacement();
    m_closed = true;
    // An ID wait in progress ends now; the start that waits for it gives up.
    m_session->cancelConnect();
    event->accept();
    emit closed();
}

// ---- library messages ----

void TfrmMain::PostLibraryMessage(void* target, std::uint32_t msg, std::int32_t w, std::int32_t l) {
    // The session opens the ports with itself as the target; a message for the window is its
    // session's.
    {
        std::lock_guard lock(g_liveLock);
        if (target != nullptr && target == g_liveWindow)
            target = g_liveWindow->m_session;
    }
    CMeasurementSession::PostLibraryMessage(target, msg, w, l);
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_placementRequested) {
        m_placementRequested = true;
        // Restored once the window is on screen, so the window manager has placed it first.
        QMetaObject::invokeMethod(this, &TfrmMain::RestorePlacement, Qt::QueuedConnection);
    }
}
