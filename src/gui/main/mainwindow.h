#pragma once

#include <array>
#include <functional>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include "core/display/unitwords.h"
#include "core/sensors/sensorinfo.h"
#include "senslink/senslink.h"

class QAction;
class QCheckBox;
class QComboBox;
class QCPGraph;
class CChartGraph;
class QCustomPlot;
class QDockWidget;
class QFileDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QRadioButton;
class QSpinBox;
class QSplitter;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;
class QWidget;

// Classes the window holds by pointer; its display objects are made and released by
// CreateSlotObjects and DestroySlotObjects (slotobjects.cpp).
class CControlIndicUpg;
class CMeasurementSession;
class CRecordAllChannels;
class CControlChart;
class CChartCursor;
class TSoundAlert;
class TFCalibration;
class CHelpWindow;
class COverloadBanner;
class CIndicatorScaler;
class CRatedLines;
class CMotorCurveWindow;
struct SLiveReading;
enum class DataFileKind;
class CLiveReadings;
class CExperiment;
struct SColorTheme;
struct SSensorSlots;
struct SAppWindows;

// Window-message numbers, kept from the sensor-link library's protocol.
enum : std::uint32_t {
    UM_RESTOREPLACEMENT = 1026,
    UM_RECORDDONE = SENSLINK_MSG_RECORD_DONE,
    UM_PORTLOST = SENSLINK_MSG_PORT_LOST,
    UM_RECORDPROGRESS = SENSLINK_MSG_RECORD_PROGRESS,
};

// The main window: the chart, the indicator panel, the tool panels and the status bar, showing the
// measurement session (session()) and the experiment on screen (experiment()), which hold the state.
// The unit words (UnitKiloText .. UnitHertzText) are the window's own fields, replaced by the
// interface language; as a SUnitWords the window hands them to the sensor database directly.
class TfrmMain final : public QMainWindow, public SUnitWords {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmMain)

public:
    static constexpr int kSlotCount = 4;
    static constexpr int kSeriesCount = 13;
    static constexpr int kDesignWidth = 790;
    static constexpr int kDesignHeight = 590;

    // arguments: the command line, program name first (only the role switch is looked at).
    explicit TfrmMain(const QStringList& arguments = {}, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // ---- what the window shows ----
    // The measurement of the slots and the experiment on screen live in the session and the
    // experiment (session(), experiment()); these are the window's own display objects.
    std::array<CControlIndicUpg*, kSlotCount> SlotIndicators{};
    CRecordAllChannels* RawRecorder = nullptr;
    std::int32_t PendingRecordChannels = 0;
    std::uint8_t TorqueDecimals = 0;
    QString ProgramDir;
    QString AppTitle;
    CControlChart* ChartControl = nullptr;
    TSoundAlert* SoundAlert = nullptr;
    TFCalibration* FCalibration = nullptr;
    // The role the command line named; a role with a password waits for the login dialog.
    std::uint8_t CommandLineRole = 2;

    // The no-filter word of the filter lists, replaced by the interface language.
    QString NoFilterText = QStringLiteral("Нет");

    // "мкВт", "мВт", "Вт", "кВт", "МВт".
    static const std::array<QString, 5>& PowerUnitTexts();

    // ---- operations used by other windows ----
    void ResetToNewFile();
    void SetMeasuringControls(bool on);
    void SetRecordingControls(bool on);
    void ShowStatusMessage(const QString& text);
    void SetTitle(const QString& text);
    void ApplySlotTitles();
    // Slot 0's sensor record in the session, null when it holds none.
    const SSensorInfo* CurrentSensor() const;
    // The sensor record of the experiment on screen: slot 0's record as measured (kept when ports
    // lost release the slot's record), or slot 0's record when no measurement ran since the reset.
    const SSensorInfo* ExperimentSensor() const;
    // Replaces slot `slot`'s sensor record in the session (a zero saved, parameters edited); a
    // running measurement converts its next reading with it and the experiment carries it. False,
    // and nothing changed, when the slot holds no record (released or never set).
    bool ReplaceSlotSensor(int slot, const SSensorInfo& record);
    void RefreshChartQuantity();
    void SetIndicatorsIdle();
    void SetIndicatorActive(int slot);
    // Paints the window with a colour theme and makes its colours the ones in force
    // (CurrentColors); the indicators are reset to show them (mainwindow_theme.cpp).
    void ApplyTheme(const SColorTheme& theme);
    // The stay-on-top choice of the program options.
    void SetStayOnTop(bool on);
    bool StopMeasurement(bool ask);
    void CloseLink();

    // ---- live measurement (connection.cpp, measurementcontrol.cpp, liveview.cpp) ----
    // Connects slot 0's port through the session and waits for its ID while the window serves its
    // events; the messages of a failed connection are shown. True when a sensor was identified.
    bool ConnectSensors();
    void AdaptToSensor(const SSensorInfo& sensor);
    void ShowSensorIDs();
    void StartMeasurement();
    void ApplyAveraging();
    void ApplyFilter();
    // Status-bar panel 2: " Начало : <date>   <time>" of a start date-time (days since 1899-12-30).
    void ShowStartTime(double startTime);
    // The options dialog was closed with OK: its values take effect at once, also while measuring.
    void OptionsAccepted(float periodTemp, float periodMoment, std::int32_t filterCode, bool soundOn,
                         bool addTochnost);
    // What the window does with each reading the session hands on (user-interface thread).
    void ShowReading(const SLiveReading& reading);
    void ShowTorque(int slot, float torque);
    void ShowSpeed(int slot, float speed);
    void ShowPower(int slot, float power);
    void ShowTemperature(int slot, float temperature);
    void AddPoints(int slot, double time, float torque, float power, float speed);
    void FollowChart();
    // The rated value of the experiment on screen, which the chart marks with dashed lines: the
    // measured sensor's, or that of the opened file's sensor record; 0 when none is known.
    float RatedValueOnScreen() const;
    void ShowLinkFailure(int slot);
    void ShowMeasurementEnded();

    // ---- data files (mainwindow_files.cpp) ----
    // The experiment on screen to a data file and back; false when the file cannot be written or
    // opened (nothing is shown then). Both run the file work off the user-interface thread and keep
    // the window serving its events meanwhile.
    bool SaveDataFile(const QString& path);
    bool LoadDataFile(const QString& path);
    // True when the file was read (what OpenDataFile shows then is the file on screen).
    bool OpenDataFile(const QString& path);
    // The text table of slot 0.
    bool ExportText(const QString& path);
    // True while a file is being written or read; the file commands are disabled meanwhile.
    bool FileWorkRunning() const { return m_fileWork; }
    // Runs `work` off the user-interface thread as file work (see FileWorkRunning) while the window
    // keeps serving its events. False when a close was asked for meanwhile: the window closes next.
    bool RunFileWork(const std::function<void()>& work);
    // The experiment on screen was read from a data file (none was measured since).
    bool ShowsOpenedFile() const { return m_fileRatedValue.has_value(); }
    // Asked before a command discards the experiment on screen ("Новый", "Открыть...", a new start,
    // viewing the raw recording): with unsaved readings and the question on (ASK_UNSAVED), asks
    // msg_NotSaved. True when the command may go on.
    bool ConfirmDiscardUnsaved();

    // ---- pictures, CSV, recent files and files from outside (mainwindow_fileextras.cpp) ----
    // The chart as a PNG, SVG or PDF picture, titled with the sensor's model and the start time.
    bool SaveChartPicture(const QString& path);
    // The experiment as CSV in the spreadsheet form of the program's locale (as `tzu csv --locale`).
    bool ExportCsv(const QString& path);
    // The picture's title: the model of the experiment's sensor and the start time on screen.
    QString PictureTitle() const;
    // A data file named from outside the open dialog (the command line, a drop on the window, the
    // recent files list) opens as a file chosen in "Открыть..." does: it must exist, a running
    // measurement is stopped on the user's word, and unsaved readings are asked about.
    void OpenFileFromOutside(const QString& path);
    // The data file the command line named, if any (the first argument that is no switch).
    const QString& CommandLineFile() const { return m_commandLineFile; }
    void OpenCommandLineFile();
    // The recent files list after a file was opened or saved, and the menu that shows it.
    void NoteRecentFile(const QString& path);
    void RefreshRecentFilesMenu();

    // ---- raw recording (mainwindow_record.cpp) ----
    void ShowRecordComment(const QString& text);
    // True from the start of a raw recording to the end of its processing.
    bool RecordingRunning() const { return RawRecorder != nullptr; }

    // Replaces the entries of the filter box (LB_Filter); the box then shows the filter in force.
    void SetFilterListEntries(const QStringList& entries);
    // Selects the filter in force (TypeFilter) in the filter box; one the list does not offer is
    // named in the box with no entry selected.
    void ShowFilterInForce();

    // Status-bar panels: 0 role, 1 sensor IDs, 2 start time, 3 message line.
    void SetStatusText(int panel, const QString& text);
    QString StatusText(int panel) const;

    // Shows or hides the main window's controls that the role decides (administration menu, port
    // errors item, Panel_Admin, Panel_Root).
    void ApplyRoleControls(std::uint8_t role);

    // The placement also keeps the indicator panel's width ("IndicatorWidth").
    void RestorePlacement();
    void SavePlacement();

    // Ends the program as "Выход" does, but a running measurement is stopped without asking
    // (termination signals, session logout).
    void CloseWithoutAsking();

    // The sensor-link library's post function: queues a message for the measurement session given as
    // target, or for the session of the live main window given as target. Safe from any thread; any
    // other target is ignored.
    static void PostLibraryMessage(void* target, std::uint32_t msg, std::int32_t w, std::int32_t l);

    // Tool panels and their two state holders (view menu item, tool-bar toggle button).
    enum class ToolPanel { Control, Scale, Record };
    QDockWidget* toolPanel(ToolPanel panel) const;

    // Each shown reading and every change of the measurement state, for the windows that follow them
    // (the session's publication).
    CLiveReadings& liveReadings() const;

    // The measurement of the four slots: ports, sensor records, readers, start and stop, lost
    // links and ports, reconnecting.
    CMeasurementSession& session() const { return *m_session; }

    // What the sensor windows see of the slots: their records, the replacement of a record, the
    // unit words and the live readings (mainwindow_sensorwindows.cpp).
    SSensorSlots sensorSlots();

    QCustomPlot* chart() const { return Chart1; }
    // The chart's cursor, range statistics, wheel zoom and context menu.
    CChartCursor* chartCursor() const { return m_chartCursor; }
    // A graph of the chart with its points (CChartGraph::points()), or null.
    CChartGraph* series(int index) const;

    // The experiment on screen: its series (the chart draws them), header, start, the slots'
    // records as measured and its unsaved readings; its journal is attached to it.
    CExperiment& experiment() const { return *m_experiment; }

signals:
    // The window has closed for good; the application ends.
    void closed();
    // The experiment on screen was written whole to the data file at `path`.
    void experimentSaved(const QString& path);

public slots:
    // Menu and control handlers.
    void menu_NewFileClick();
    void menu_OpenFileClick();
    void menu_SaveFileClick();
    void menu_SaveAsTextClick();
    void menu_SavePictureClick();
    void menu_SaveAsCsvClick();
    void menu_ExitClick();
    void menu_ControlPanelClick();
    void menu_RecordPanelClick();
    void menu_ScalePanelClick();
    void menu_StartClick();
    void menu_StopClick();
    void menu_SetSensorZeroClick();
    void menu_OptionsClick();
    void menu_SelectPortClick();
    void menu_SelectSkinClick();
    void menu_ProgramOptionsClick();
    void menu_SelectLanguageClick();
    void menu_AdministrationClick();
    void MICalibrationClick();
    void menu_SensorParamsClick();
    void menu_PortStateClick();
    void Menu_FileInfoClick();
    void menu_HelpClick();
    void menu_AboutSensorClick();
    void menu_AboutProgramClick();
    void SpeedButton4Click();
    // Torque or power against speed of the experiment on screen (motorcurvewindow.h).
    void menu_MotorCurveClick();

    void btn_FirstPageClick();
    void btn_PreviousPageClick();
    void btn_NextPageClick();
    void btn_LastPageClick();
    void btn_ZoomInClick();
    void btn_ZoomOutClick();
    void btn_ZoomInVertikClick();
    void btn_ZoomOutVertikClick();
    void btn_ZoomOnePageClick();
    void btn_ZoomInitClick();
    void btn_StartRecordClick();
    void btn_ViewDataClick();
    void CB_GridClick();
    void RB_VisibleMomentClick();
    void RB_VisibleFreqClick();
    void RB_VisiblePowerClick();
    void CB_IncreaseCapacityClick();
    void ComboBoxPeriodMomentChange();
    void LB_FilterChange();
    void CSpinEditTimeChange();

    void Timer_WaitIDTimer();
    void Timer_ExperimentTimer();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Handlers of the library's messages that the session hands on.
    void OnRecordDone(std::int32_t w, std::int32_t l);
    void OnRecordProgress(std::int32_t w, std::int32_t l);
    // Message 1044, a port-thread event: forwarded to the debug window (mainwindow_diagnostics.cpp).
    void OnPortEvent(std::int32_t code, std::int32_t number);
    // CloseLink's step before the ports close: after a run of 6 hours or more, each open slot's
    // port statistics go to debug.dat (mainwindow_diagnostics.cpp).
    void AppendLongRunRecords();
    // The raw recording after its last channel reported: calculation and files.
    void ProcessRecording();
    // A measurement that ends while a raw recording runs ends the recording.
    void AbortRecording();
    // Gauge and comment shown (a recording runs) or the caption and the record-time box.
    void ShowRecordProgress(bool on);
    bool m_recordProcessing = false;

    // Layout, one piece per area (mainwindow_layout.cpp, mainwindow_menu.cpp).
    void buildMenu();
    void buildTopBar();
    void buildLeftPanel();
    QWidget* buildIndicatorPanel();
    void buildChart();
    void buildToolPanels();
    QWidget* buildControlPanel();
    QWidget* buildScalePanel();
    QWidget* buildRecordPanel();
    void buildStatusBar();
    void buildTimers();
    // OpenDialog1, SaveDialog1, SaveDialog2 and the picture and CSV dialogs, on first use.
    void ensureFileDialogs();
    void connectControls();
    QDockWidget* makeToolPanel(const QString& name, const QString& hint, int width, QWidget* content);

    // The display objects: chart controller, chart cursor, sound alert, the slots' indicators.
    void CreateSlotObjects();
    void DestroySlotObjects();

    void registerLanguageGroups();
    void unregisterLanguageGroups();

    void togglePanel(ToolPanel panel);
    void setPanelShown(ToolPanel panel, bool on);
    void panelWindowClosed(ToolPanel panel);
    QAction* panelMenuItem(ToolPanel panel) const;
    QToolButton* panelButton(ToolPanel panel) const;

    CChartCursor* m_chartCursor = nullptr;
    CMeasurementSession* m_session = nullptr;
    CExperiment* m_experiment = nullptr;
    // The window follows the session's signals (measurementcontrol.cpp).
    void followSession();
    // The controls and indicators after a measurement ended (a stop, a lost link).
    void ShowMeasurementStopped();
    void ShowPortsLost(bool wasMeasuring);
    // Runs file work off the user-interface thread as RunFileWork does, for the experiment's files.
    void RunExperimentFileWork(const std::function<void()>& work);
    CHelpWindow* m_help = nullptr;
    CMotorCurveWindow* m_motorCurve = nullptr;

    // Indicator panel beside the chart: its width, the digits' size, the overload banner's state.
    QSplitter* m_indicatorSplitter = nullptr;
    CIndicatorScaler* m_indicatorScaler = nullptr;
    CRatedLines* m_ratedLines = nullptr;
    // The rated value in the sensor record of an opened data file.
    std::optional<float> m_fileRatedValue;
    void ShowOverload(bool on);
    void restoreIndicatorWidth(int panelWidth, int windowWidth);

    // The file menu's additions: picture, CSV, recent files, drops (mainwindow_fileextras.cpp).
    void buildFileExtras();
    void registerFileExtrasLanguage();
    QString m_commandLineFile;
    QString m_fileModelText; // the model of the sensor record of the file on screen, if one was read
    int m_fileExtrasLanguageGroup = -1;

    class FileWorkScope;
    // The warning after loading a file that ended early or is no data file.
    void WarnOfDamagedFile(const QString& path, DataFileKind kind);
    void ClearChartSeries();
    bool m_fileWork = false;
    bool m_closeAfterFileWork = false;

    bool m_placementRequested = false;
    bool m_closeWithoutAsking = false;
    bool m_closed = false;
    std::array<int, 9> m_languageGroups{};
    int m_languageGroupCount = 0;

public:
    // The start command as F5 gives it: nothing while it is disabled (the autostart).
    void TriggerStart();
    // The other windows the menus open, kept by their owner (appwindows.h) for the window's life;
    // null, or a window missing from them, leaves its command doing nothing.
    void SetAppWindows(const SAppWindows* windows) { m_appWindows = windows; }

private:
    const SAppWindows& appWindows() const;
    const SAppWindows* m_appWindows = nullptr;

    struct LanguageRows; // the window's rows of the interface text table (mainwindow_language.cpp)

    // ---- controls, named as the window's designer names them; their object names are the same ----
    // Menus
    QMenu* menu_MenuFile = nullptr;
    QMenu* menu_MenuView = nullptr;
    QMenu* menu_MenuMeasuring = nullptr;
    QMenu* menu_MenuSettings = nullptr;
    QMenu* menu_MenuAdministration = nullptr;
    QMenu* menu_MenuHelp = nullptr;
    QAction* menu_NewFile = nullptr;
    QAction* menu_OpenFile = nullptr;
    QAction* menu_SaveFile = nullptr;
    QAction* menu_SaveAsText = nullptr;
    QAction* menu_SavePicture = nullptr;
    QAction* menu_SaveAsCsv = nullptr;
    QMenu* menu_RecentFiles = nullptr;
    QAction* menu_Exit = nullptr;
    QAction* menu_ControlPanel = nullptr;
    QAction* menu_RecordPanel = nullptr;
    QAction* menu_ScalePanel = nullptr;
    QAction* menu_Start = nullptr;
    QAction* menu_Stop = nullptr;
    QAction* menu_SetSensorZero = nullptr;
    QAction* menu_MotorCurve = nullptr;
    QAction* menu_Options = nullptr;
    QAction* menu_SelectPort = nullptr;
    QAction* menu_SelectSkin = nullptr;
    QAction* menu_ProgramOptions = nullptr;
    QAction* menu_SelectLanguage = nullptr;
    QAction* menu_Administration = nullptr;
    QAction* MICalibration = nullptr;
    QAction* menu_SensorParams = nullptr;
    QAction* menu_PortState = nullptr;
    QAction* Menu_FileInfo = nullptr;
    QAction* menu_Help = nullptr;
    QAction* menu_AboutSensor = nullptr;
    QAction* menu_AboutProgram = nullptr;

    // Top bar
    QToolBar* ControlBar2 = nullptr;
    QToolButton* btn_New = nullptr;
    QToolButton* btn_Open = nullptr;
    QToolButton* btn_Save = nullptr;
    QToolButton* btn_SaveAs = nullptr;
    QToolButton* btn_ShowControlPanel = nullptr;
    QToolButton* btn_ShowRecordPanel = nullptr;
    QToolButton* btn_ShowScalePanel = nullptr;
    QToolButton* btn_ShowSkins = nullptr;
    QToolButton* btn_Help = nullptr;
    QToolButton* btn_Exit = nullptr;
    QWidget* Panel_Admin = nullptr;
    QWidget* Panel_Root = nullptr;
    QToolButton* SpeedButton4 = nullptr;

    // Left panel
    QFrame* Panel_Backgr = nullptr;
    QLabel* LSensorTitle = nullptr;
    QLabel* title_SensorType = nullptr;
    QLabel* Label_Model = nullptr;
    QFrame* Panel_Indicator = nullptr;
    QLabel* title_ConnectError = nullptr;
    QFrame* Panel_WaitID = nullptr;
    QLabel* title_WaitingResponse = nullptr;
    QProgressBar* Gauge_WaitID = nullptr;

    // Indicator panel
    QLabel* Title_Moment = nullptr;
    QLabel* LabelMomentAmount = nullptr;
    QLabel* LabelMoment1 = nullptr;
    COverloadBanner* title_Overload = nullptr;
    QWidget* Panel_Freq = nullptr;
    QLabel* Title_Temp = nullptr;
    QLabel* title_SpeedUnit = nullptr;
    QLabel* LabelFreq1 = nullptr;
    QWidget* Panel_Power = nullptr;
    QLabel* Title_Power = nullptr;
    QLabel* LabelPowerAmount = nullptr;
    QLabel* LabelPower1 = nullptr;
    QFrame* PTemperature = nullptr;
    QLabel* title_Temperature = nullptr;
    QLabel* LabelTemp1 = nullptr;
    QLabel* Error0 = nullptr;
    QLabel* Title_S0 = nullptr;
    QGroupBox* GroupBox_Chart = nullptr;
    QRadioButton* RB_VisibleMoment = nullptr;
    QRadioButton* RB_VisibleFreq = nullptr;
    QRadioButton* RB_VisiblePower = nullptr;
    QCheckBox* CB_IncreaseCapacity = nullptr;

    // Chart
    QCustomPlot* Chart1 = nullptr;
    QCheckBox* CB_Grid = nullptr;

    // Tool panels
    QDockWidget* tb_ControlPanel = nullptr;
    QDockWidget* tb_ScalePanel = nullptr;
    QDockWidget* tb_RecordPanel = nullptr;
    QToolButton* btn_Start = nullptr;
    QToolButton* btn_Stop = nullptr;
    QToolButton* btn_FirstPage = nullptr;
    QToolButton* btn_PreviousPage = nullptr;
    QToolButton* btn_NextPage = nullptr;
    QToolButton* btn_LastPage = nullptr;
    QLabel* title_DataAveraging = nullptr;
    QComboBox* ComboBoxPeriodMoment = nullptr;
    QLabel* title_DigitalFilter = nullptr;
    QComboBox* LB_Filter = nullptr;
    QToolButton* btn_ZoomIn = nullptr;
    QToolButton* btn_ZoomOut = nullptr;
    QToolButton* btn_ZoomInVertik = nullptr;
    QToolButton* btn_ZoomOutVertik = nullptr;
    QToolButton* btn_ZoomOnePage = nullptr;
    QToolButton* btn_ZoomInit = nullptr;
    QToolButton* btn_StartRecord = nullptr;
    QToolButton* btn_ViewData = nullptr;
    QLabel* title_RecordTime = nullptr;
    QSpinBox* CSpinEditTime = nullptr;
    QProgressBar* GaugeRecord = nullptr;
    QLabel* RecordComment = nullptr;

    // Status bar
    QStatusBar* StatusBar1 = nullptr;
    std::array<QLabel*, 4> StatusPanels{};
    static constexpr int kRolePanelWidth = 180; // panel 0's least width; its text may widen it

    // Timers and file dialogs
    QTimer* Timer_Alert = nullptr;
    QTimer* Timer_WaitID = nullptr;
    QTimer* Timer_Experiment = nullptr;
    QFileDialog* OpenDialog1 = nullptr;
    QFileDialog* SaveDialog1 = nullptr;
    QFileDialog* SaveDialog2 = nullptr;
    QFileDialog* m_savePictureDialog = nullptr; // object name SavePictureDialog
    QFileDialog* m_saveCsvDialog = nullptr;     // object name SaveCsvDialog
};
