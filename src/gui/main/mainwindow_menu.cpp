// The main menu, the wiring of the controls to their handlers, and the tool panels' state holders.
#include "gui/main/mainwindow.h"

#include <initializer_list>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include "core/session/livereadings.h"
#include "qcustomplot.h"

namespace {

// Builds the main window's menu bar and ties menu items, tool-bar buttons, other controls and
// timers to the handlers of TfrmMain. buildMenu makes the actions through the two helpers below;
// connectControls uses those actions as signal senders, so buildMenu has to run first. For the
// tool panels, the check mark of a view item is the state that decides: togglePanel reads it, and
// setPanelShown writes the new state to the mark, the dock and the button. eventFilter handles
// what arrives as events instead of signals: a closed panel, a resized chart, and an edit's claim
// on the Stop shortcut.
QMenu* addMenu(QMenuBar* bar, const QString& name, const QString& caption) {
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(name);
    // The menu and the action that stands for it in the bar are two objects. The suffix keeps
    // their names apart, as in menu_MenuFile and menu_MenuFile_Action, so a search by object name
    // is not ambiguous.
    menu->menuAction()->setObjectName(name + QStringLiteral("_Action"));
    // QMenu does not show its items' tooltips by default; without this the ones set in addItem
    // would stay unseen.
    menu->setToolTipsVisible(true);
    return menu;
}

// Hints are "short | long"; the menu shows the short part as its tooltip and keeps the whole hint.
QAction* addItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut = {},
                 const QString& hint = {}) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    // The default argument is an empty sequence, which leaves the item without a shortcut.
    item->setShortcut(shortcut);
    item->setShortcutContext(Qt::WindowShortcut);
    item->setProperty("hint", hint);
    // "Старт (F5) | Начать испытания" gives the tooltip "Старт (F5)". A hint without a bar is used
    // whole. An empty hint gives an empty tooltip, and QAction then falls back to the item's
    // caption.
    item->setToolTip(hint.section(QLatin1Char('|'), 0, 0).trimmed());
    return item;
}

} // namespace

// Goes through the action instead of calling menu_StartClick, so it takes the same path as the
// menu item and F5, and does nothing while the action is disabled.
void TfrmMain::TriggerStart() {
    menu_Start->trigger();
}

// Fills the action members that connectControls, the panel lookups and eventFilter dereference
// without a null check, so it must run before any of them. The order of the calls is the order on
// screen.
void TfrmMain::buildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    // The ampersand marks the letter that opens the menu together with Alt.
    menu_MenuFile = addMenu(bar, QStringLiteral("menu_MenuFile"), QStringLiteral("&Файл"));
    menu_NewFile =
        addItem(menu_MenuFile, QStringLiteral("menu_NewFile"), QStringLiteral("Новый"),
                QKeySequence(Qt::CTRL | Qt::Key_N), QStringLiteral("Новый файл | Очистить график"));
    menu_OpenFile = addItem(menu_MenuFile, QStringLiteral("menu_OpenFile"), QStringLiteral("Открыть..."),
                            QKeySequence(Qt::Key_F3), QStringLiteral("Открыть файл"));
    menu_SaveFile = addItem(menu_MenuFile, QStringLiteral("menu_SaveFile"), QStringLiteral("Сохранить"),
                            QKeySequence(Qt::Key_F2), QStringLiteral("Сохранить файл"));
    menu_SaveAsText =
        addItem(menu_MenuFile, QStringLiteral("menu_SaveAsText"), QStringLiteral("Сохранить как txt..."),
                QKeySequence(Qt::CTRL | Qt::Key_S), QStringLiteral("Сохранить как текстовый файл"));
    menu_MenuFile->addSeparator();
    menu_Exit = addItem(menu_MenuFile, QStringLiteral("menu_Exit"), QStringLiteral("Выход"));

    // The view menu is never shown: its items only hold the panels' check marks.
    menu_MenuView = addMenu(bar, QStringLiteral("menu_MenuView"), QStringLiteral("&Вид"));
    menu_ControlPanel =
        addItem(menu_MenuView, QStringLiteral("menu_ControlPanel"), QStringLiteral("Панель Управления"));
    menu_RecordPanel = addItem(menu_MenuView, QStringLiteral("menu_RecordPanel"), QStringLiteral("Запись"));
    menu_ScalePanel =
        addItem(menu_MenuView, QStringLiteral("menu_ScalePanel"), QStringLiteral("Масштабирование"));
    // All three start checked, so the first togglePanel call after this asks for the panel to be
    // hidden, unless the mark has been changed in between.
    for (QAction* item : {menu_ControlPanel, menu_RecordPanel, menu_ScalePanel}) {
        item->setCheckable(true);
        item->setChecked(true);
    }
    menu_MenuView->menuAction()->setVisible(false);

    menu_MenuMeasuring = addMenu(bar, QStringLiteral("menu_MenuMeasuring"), QStringLiteral("&Измерения"));
    menu_Start = addItem(menu_MenuMeasuring, QStringLiteral("menu_Start"), QStringLiteral("Начать измерения"),
                         QKeySequence(Qt::Key_F5), QStringLiteral("Старт (F5) | Начать испытания"));
    // Ctrl+Z is also the usual undo key of a text edit. eventFilter settles the clash and reads
    // the sequence back from this action, so a shortcut changed here needs no change there.
    menu_Stop =
        addItem(menu_MenuMeasuring, QStringLiteral("menu_Stop"), QStringLiteral("Остановить измерения"),
                QKeySequence(Qt::CTRL | Qt::Key_Z), QStringLiteral("Стоп (Ctrl+Z) | Остановить измерения"));
    menu_MenuMeasuring->addSeparator();
    menu_SetSensorZero = addItem(menu_MenuMeasuring, QStringLiteral("menu_SetSensorZero"),
                                 QStringLiteral("Установка 0 датчика..."));
    // The empty braces fill the shortcut parameter so that the last argument lands in the hint.
    menu_MotorCurve = addItem(menu_MenuMeasuring, QStringLiteral("menu_MotorCurve"),
                              QStringLiteral("Момент от частоты вращения..."), {},
                              QStringLiteral("Крутящий момент или мощность от частоты вращения"));

    menu_MenuSettings = addMenu(bar, QStringLiteral("menu_MenuSettings"), QStringLiteral("&Настройка"));
    menu_Options = addItem(menu_MenuSettings, QStringLiteral("menu_Options"), QStringLiteral("Параметры"));
    menu_SelectPort =
        addItem(menu_MenuSettings, QStringLiteral("menu_SelectPort"), QStringLiteral("Настройка портов..."),
                QKeySequence(Qt::CTRL | Qt::Key_P), QStringLiteral("Выбрать рабочие COM - порты"));
    menu_SelectSkin = addItem(menu_MenuSettings, QStringLiteral("menu_SelectSkin"),
                              QStringLiteral("Настройка цветов"), QKeySequence(Qt::CTRL | Qt::Key_C));
    menu_SelectLanguage =
        addItem(menu_MenuSettings, QStringLiteral("menu_SelectLanguage"), QStringLiteral("Выбор языка"));
    menu_ProgramOptions = addItem(menu_MenuSettings, QStringLiteral("menu_ProgramOptions"),
                                  QStringLiteral("Настройки программы..."));
    menu_MenuSettings->addSeparator();
    menu_Administration = addItem(menu_MenuSettings, QStringLiteral("menu_Administration"),
                                  QStringLiteral("&Администрирование"));

    menu_MenuAdministration =
        addMenu(bar, QStringLiteral("menu_MenuAdministration"), QStringLiteral("&Администрирование"));
    MICalibration = addItem(menu_MenuAdministration, QStringLiteral("MICalibration"),
                            QStringLiteral("Калибровка датчика"));
    // A disabled action does not emit triggered, so MICalibrationClick cannot be reached through
    // this item until it is enabled.
    MICalibration->setEnabled(false);
    menu_SensorParams =
        addItem(menu_MenuAdministration, QStringLiteral("menu_SensorParams"),
                QStringLiteral("Параметры датчика..."), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P));
    menu_PortState = addItem(menu_MenuAdministration, QStringLiteral("menu_PortState"),
                             QStringLiteral("Ошибки порта"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E));
    Menu_FileInfo = addItem(menu_MenuAdministration, QStringLiteral("Menu_FileInfo"),
                            QStringLiteral("Инфа об открытом файле"));
    Menu_FileInfo->setVisible(false);

    menu_MenuHelp = addMenu(bar, QStringLiteral("menu_MenuHelp"), QStringLiteral("&?"));
    menu_Help = addItem(menu_MenuHelp, QStringLiteral("menu_Help"), QStringLiteral("Справка"),
                        QKeySequence(Qt::Key_F1));
    menu_MenuHelp->addSeparator();
    menu_AboutSensor =
        addItem(menu_MenuHelp, QStringLiteral("menu_AboutSensor"), QStringLiteral("О датчике"));
    menu_AboutProgram =
        addItem(menu_MenuHelp, QStringLiteral("menu_AboutProgram"), QStringLiteral("О программе"));
}

// Call this once, after buildMenu and after the controls exist. The connections are not made
// unique, so a second call would run each handler twice per click.
void TfrmMain::connectControls() {
    // The handlers take no arguments; Qt drops the checked flag that triggered carries. A new
    // plain menu item needs a row here, otherwise its click does nothing.
    const std::pair<QAction*, void (TfrmMain::*)()> items[] = {
        {menu_NewFile, &TfrmMain::menu_NewFileClick},
        {menu_OpenFile, &TfrmMain::menu_OpenFileClick},
        {menu_SaveFile, &TfrmMain::menu_SaveFileClick},
        {menu_SaveAsText, &TfrmMain::menu_SaveAsTextClick},
        {menu_Exit, &TfrmMain::menu_ExitClick},
        {menu_Start, &TfrmMain::menu_StartClick},
        {menu_Stop, &TfrmMain::menu_StopClick},
        {menu_SetSensorZero, &TfrmMain::menu_SetSensorZeroClick},
        {menu_MotorCurve, &TfrmMain::menu_MotorCurveClick},
        {menu_Options, &TfrmMain::menu_OptionsClick},
        {menu_SelectPort, &TfrmMain::menu_SelectPortClick},
        {menu_SelectSkin, &TfrmMain::menu_SelectSkinClick},
        {menu_ProgramOptions, &TfrmMain::menu_ProgramOptionsClick},
        {menu_SelectLanguage, &TfrmMain::menu_SelectLanguageClick},
        {menu_Administration, &TfrmMain::menu_AdministrationClick},
        {MICalibration, &TfrmMain::MICalibrationClick},
        {menu_SensorParams, &TfrmMain::menu_SensorParamsClick},
        {menu_PortState, &TfrmMain::menu_PortStateClick},
        {Menu_FileInfo, &TfrmMain::Menu_FileInfoClick},
        {menu_Help, &TfrmMain::menu_HelpClick},
        {menu_AboutSensor, &TfrmMain::menu_AboutSensorClick},
        {menu_AboutProgram, &TfrmMain::menu_AboutProgramClick},
    };
    for (const auto& [item, handler] : items)
        connect(item, &QAction::triggered, this, handler);

    // The view items: a click flips the check mark, and panel and button follow it.
    connect(menu_ControlPanel, &QAction::triggered, this,
            [this](bool on) { setPanelShown(ToolPanel::Control, on); });
    connect(menu_ScalePanel, &QAction::triggered, this,
            [this](bool on) { setPanelShown(ToolPanel::Scale, on); });
    connect(menu_RecordPanel, &QAction::triggered, this,
            [this](bool on) { setPanelShown(ToolPanel::Record, on); });

    // Tool-bar buttons perform their menu item's click.
    const std::pair<QToolButton*, QAction*> mirrors[] = {
        {btn_New, menu_NewFile},       {btn_Open, menu_OpenFile},        {btn_Save, menu_SaveFile},
        {btn_SaveAs, menu_SaveAsText}, {btn_ShowSkins, menu_SelectSkin}, {btn_Help, menu_Help},
        {btn_Exit, menu_Exit},
    };
    // The click passes through the action, so a disabled menu item also stops its button, even
    // where the button itself still looks enabled.
    for (const auto& [button, item] : mirrors)
        connect(button, &QToolButton::clicked, item, &QAction::trigger);
    // These three lead to togglePanel, which decides by the menu item's mark and not by the
    // button's own. If the button flipped itself on the click, setPanelShown still sets it to the
    // final state.
    connect(btn_ShowControlPanel, &QToolButton::clicked, this, &TfrmMain::menu_ControlPanelClick);
    connect(btn_ShowRecordPanel, &QToolButton::clicked, this, &TfrmMain::menu_RecordPanelClick);
    connect(btn_ShowScalePanel, &QToolButton::clicked, this, &TfrmMain::menu_ScalePanelClick);
    connect(SpeedButton4, &QToolButton::clicked, this, &TfrmMain::SpeedButton4Click);

    const std::pair<QToolButton*, void (TfrmMain::*)()> buttons[] = {
        {btn_Start, &TfrmMain::menu_StartClick},
        {btn_Stop, &TfrmMain::menu_StopClick},
        {btn_FirstPage, &TfrmMain::btn_FirstPageClick},
        {btn_PreviousPage, &TfrmMain::btn_PreviousPageClick},
        {btn_NextPage, &TfrmMain::btn_NextPageClick},
        {btn_LastPage, &TfrmMain::btn_LastPageClick},
        {btn_ZoomIn, &TfrmMain::btn_ZoomInClick},
        {btn_ZoomOut, &TfrmMain::btn_ZoomOutClick},
        {btn_ZoomInVertik, &TfrmMain::btn_ZoomInVertikClick},
        {btn_ZoomOutVertik, &TfrmMain::btn_ZoomOutVertikClick},
        {btn_ZoomOnePage, &TfrmMain::btn_ZoomOnePageClick},
        {btn_ZoomInit, &TfrmMain::btn_ZoomInitClick},
        {btn_StartRecord, &TfrmMain::btn_StartRecordClick},
        {btn_ViewData, &TfrmMain::btn_ViewDataClick},
    };
    // Each button gets exactly one of the two connections. A click on a button with a default
    // action can emit both signals, so connecting both would run the handler twice.
    for (const auto& [button, handler] : buttons) {
        // A button showing an action triggers it when clicked; the action carries the handler.
        if (QAction* action = button->defaultAction())
            connect(action, &QAction::triggered, this, handler);
        else
            connect(button, &QToolButton::clicked, this, handler);
    }

    // User actions only: the program's own changes of these controls do not call the handlers.
    connect(CB_Grid, &QCheckBox::clicked, this, &TfrmMain::CB_GridClick);
    connect(CB_IncreaseCapacity, &QCheckBox::clicked, this, &TfrmMain::CB_IncreaseCapacityClick);
    // Only the radio button the user clicks emits clicked. The one that loses its mark because of
    // that emits nothing here, so each handler deals with its own button being chosen.
    connect(RB_VisibleMoment, &QRadioButton::clicked, this, &TfrmMain::RB_VisibleMomentClick);
    connect(RB_VisibleFreq, &QRadioButton::clicked, this, &TfrmMain::RB_VisibleFreqClick);
    connect(RB_VisiblePower, &QRadioButton::clicked, this, &TfrmMain::RB_VisiblePowerClick);
    // The signal activated also comes when the user picks the entry that is already current, so
    // the handlers can be called with nothing changed.
    connect(ComboBoxPeriodMoment, &QComboBox::activated, this, &TfrmMain::ComboBoxPeriodMomentChange);
    connect(LB_Filter, &QComboBox::activated, this, &TfrmMain::LB_FilterChange);
    // Unlike the signals above, valueChanged is also emitted when code sets a different value, so
    // CSpinEditTimeChange can run without a user action unless the spin box's signals are blocked.
    connect(CSpinEditTime, &QSpinBox::valueChanged, this, &TfrmMain::CSpinEditTimeChange);
    // The edits of the window would take Ctrl+Z as their undo; the Stop shortcut wins (see
    // eventFilter). The spin box's inner line edit gets the key events with the focus.
    for (QWidget* edit : std::initializer_list<QWidget*>{CSpinEditTime}) {
        // An event filter sees only events delivered to the object it is installed on, so the
        // inner widgets need it as well as the spin box. The list is taken once: children created
        // later are not covered.
        QList<QWidget*> widgets = edit->findChildren<QWidget*>();
        widgets.append(edit);
        for (QWidget* w : widgets)
            w->installEventFilter(this);
    }

    // This only wires the timeouts; starting and stopping the timers is separate.
    connect(Timer_Alert, &QTimer::timeout, this, &TfrmMain::Timer_AlertTimer);
    connect(Timer_WaitID, &QTimer::timeout, this, &TfrmMain::Timer_WaitIDTimer);
    connect(Timer_Experiment, &QTimer::timeout, this, &TfrmMain::Timer_ExperimentTimer);
    // However a measurement ends (stop, lost ports, a silent sensor), a raw recording ends with it,
    // and an overload shown is over.
    connect(m_liveReadings, &CLiveReadings::measuringChanged, this, [this](bool on) {
        // Only the end of a measurement matters here. Both calls are made without asking whether a
        // recording was running or an overload was shown, so they must be harmless when neither
        // was.
        if (!on) {
            AbortRecording();
            ShowOverload(false);
        }
    });

    // A mouse button pressed on the chart gives it the keyboard focus (Qt::ClickFocus).
}

// ---- tool panels ----

QDockWidget* TfrmMain::toolPanel(ToolPanel panel) const {
    // The three lookups have to agree: a new ToolPanel value needs a case in each of them and a
    // place in the list in eventFilter. Without a default label the compiler can warn about a
    // forgotten case.
    switch (panel) {
    case ToolPanel::Control:
        return tb_ControlPanel;
    case ToolPanel::Scale:
        return tb_ScalePanel;
    case ToolPanel::Record:
        return tb_RecordPanel;
    }
    // Reached only by a value that has no case. setPanelShown dereferences the result unchecked,
    // so such a value must not be passed in.
    return nullptr;
}

QAction* TfrmMain::panelMenuItem(ToolPanel panel) const {
    switch (panel) {
    case ToolPanel::Control:
        return menu_ControlPanel;
    case ToolPanel::Scale:
        return menu_ScalePanel;
    case ToolPanel::Record:
        return menu_RecordPanel;
    }
    return nullptr;
}

QToolButton* TfrmMain::panelButton(ToolPanel panel) const {
    switch (panel) {
    case ToolPanel::Control:
        return btn_ShowControlPanel;
    case ToolPanel::Scale:
        return btn_ShowScalePanel;
    case ToolPanel::Record:
        return btn_ShowRecordPanel;
    }
    return nullptr;
}

// The mark is the reference, not the dock's visibility. If it is on, the call becomes
// setPanelShown(panel, false), and dock, mark and button all go off together.
void TfrmMain::togglePanel(ToolPanel panel) {
    setPanelShown(panel, !panelMenuItem(panel)->isChecked());
}

// Keeps mark, dock and button in step, so show or hide a panel through here. Setting the mark from
// code emits toggled but not triggered, and the view items are connected to triggered, so this
// does not call itself again.
void TfrmMain::setPanelShown(ToolPanel panel, bool on) {
    panelMenuItem(panel)->setChecked(on);
    toolPanel(panel)->setVisible(on);
    panelButton(panel)->setChecked(on);
}

// Called from eventFilter before the dock has handled its close event. It leaves the dock alone,
// since Qt goes on to close it, and clears only the two marks.
void TfrmMain::panelWindowClosed(ToolPanel panel) {
    panelMenuItem(panel)->setChecked(false);
    panelButton(panel)->setChecked(false);
}

// Meant for the button. The view item must not be connected here: its own click has already
// flipped the mark, and togglePanel would flip it straight back.
void TfrmMain::menu_ControlPanelClick() {
    togglePanel(ToolPanel::Control);
}

void TfrmMain::menu_RecordPanelClick() {
    togglePanel(ToolPanel::Record);
}

void TfrmMain::menu_ScalePanelClick() {
    togglePanel(ToolPanel::Scale);
}

// Each branch works only for objects that have this filter installed: the edits, the panel docks
// and Chart1. The grid box is placed again whenever the chart is shown or resized, because its
// position depends on the height: with a chart 400 high and a box 20 high, y is 400 - 20 - 2 =
// 378.
bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // An edit claims the keys it would use itself; the Stop shortcut is left to the window.
        const auto* key = static_cast<QKeyEvent*>(event);
        // The whole combination is compared, modifiers included, so Ctrl+Shift+Z does not match
        // Ctrl+Z. With no Stop shortcut set, no key is held back from the edits.
        if (!menu_Stop->shortcut().isEmpty() &&
            QKeySequence(key->keyCombination()) == menu_Stop->shortcut()) {
            // Returning true keeps the event from the edit, which would otherwise accept it and
            // claim the key for undo. Left ignored, it tells Qt to go on to shortcut matching,
            // which triggers menu_Stop.
            event->ignore();
            return true;
        }
    } else if (event->type() == QEvent::Close) {
        // A panel's window was closed (floating, or with its title-bar button): its two state
        // holders must say so, so the next click on the button shows it again.
        for (ToolPanel panel : {ToolPanel::Control, ToolPanel::Scale, ToolPanel::Record})
            if (watched == toolPanel(panel))
                panelWindowClosed(panel);
    } else if (watched == Chart1 && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        // The grid box sits in the chart's lower left corner.
        CB_Grid->move(4, Chart1->height() - CB_Grid->height() - 2);
    }
    // Close, resize and show events also come through here, so the watched widget still gets them
    // and does its own work after the steps above.
    return QMainWindow::eventFilter(watched, event);
}
