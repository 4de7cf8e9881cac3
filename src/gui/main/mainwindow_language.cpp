// The main window's rows of the interface text table: unit words, menus, captions, hints and the
// program title. Registered as groups 1 to 8; ApplyLanguage runs them in that order. The window's
// other texts follow after the whole table.
#include "gui/main/mainwindow.h"

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>

#include "core/language/language.h"
#include "gui/common/languagerows.h"
#include "gui/indicators/overloadbanner.h"
#include "qcustomplot.h"

// A nested class of the window, so the rows reach its controls.
struct TfrmMain::LanguageRows {

    // The words go into fields of the window, not into controls. Group 7, applyUnitLabels, puts
    // three of them on the labels, so this group must stay ahead of it; otherwise the labels would
    // show the units of the language just left.
    static void applyUnitWords(TfrmMain& w, CLanguageReader& r) {
        const QString messages = QStringLiteral("Messages");
        w.UnitKiloText = r.byDefault(messages, QStringLiteral("msg_Kilo"), QStringLiteral("к"));
        w.UnitMilliText = r.byDefault(messages, QStringLiteral("msg_Mili"), QStringLiteral("м"));
        w.UnitNewtonText = r.byDefault(messages, QStringLiteral("msg_Newton"), QStringLiteral("Н"));
        w.UnitWattText = r.byDefault(messages, QStringLiteral("msg_Watt"), QStringLiteral("Вт"));
        w.UnitSpeedText = r.byDefault(messages, QStringLiteral("msg_Speed"), QStringLiteral("об/мин"));
        w.UnitHertzText = r.byDefault(messages, QStringLiteral("msg_Hertz"), QStringLiteral("Гц"));
        w.NoFilterText = r.byDefault(messages, QStringLiteral("msg_No"), QStringLiteral("Нет"));
    }

    // Two small lambdas hide the one difference between the rows: a QMenu takes its text through
    // setTitle, a QAction through setText. Each row carries a Russian default, so the menus are
    // rewritten at each language change rather than kept.
    static void applyMenus(TfrmMain& w, CLanguageReader& r) {
        const QString section = QStringLiteral("Menu");
        auto menu = [&](QMenu* target, const char* key, const char* def) {
            // Keys are plain ASCII, but the defaults hold Cyrillic in UTF-8, two bytes a letter.
            // Read as Latin-1, "Файл" would come out as eight wrong characters instead of four
            // letters.
            target->setTitle(r.byDefault(section, QString::fromLatin1(key), QString::fromUtf8(def)));
        };
        auto item = [&](QAction* target, const char* key, const char* def) {
            target->setText(r.byDefault(section, QString::fromLatin1(key), QString::fromUtf8(def)));
        };
        menu(w.menu_MenuFile, "cm_MenuFile", "&Файл");
        item(w.menu_NewFile, "cm_NewFile", "Новый");
        item(w.menu_OpenFile, "cm_OpenFile", "Открыть");
        item(w.menu_SaveFile, "cm_SaveFile", "Сохранить");
        item(w.menu_SaveAsText, "cm_SaveAsText", "Сохранить как txt...");
        item(w.menu_Exit, "cm_Exit", "Выход");
        menu(w.menu_MenuView, "cm_MenuView", "&Вид");
        item(w.menu_ControlPanel, "cm_ControlPanel", "Панель управления");
        item(w.menu_RecordPanel, "cm_RecordPanel", "Запись");
        item(w.menu_ScalePanel, "cm_ScalePanel", "Масштабирование");
        menu(w.menu_MenuMeasuring, "cm_MenuMeasuring", "&Измерения");
        item(w.menu_Start, "cm_Start", "Начать измерения");
        item(w.menu_Stop, "cm_Stop", "Остановить измерения");
        item(w.menu_SetSensorZero, "cm_SetSensorZero", "Установка 0 датчика... измерения");
        item(w.menu_MotorCurve, "cm_MotorCurve", "Момент от частоты вращения...");
        menu(w.menu_MenuSettings, "cm_MenuSettings", "&Настройка");
        item(w.menu_Options, "cm_Options", "Параметры");
        item(w.menu_SelectPort, "cm_SelectPort", "Настройка портов");
        item(w.menu_SelectSkin, "cm_SelectSkin", "Настройка цветов");
        item(w.menu_SelectLanguage, "cm_SelectLanguage", "Выбор языка");
        item(w.menu_ProgramOptions, "cm_ProgramOptions", "Настройки программы...");
        item(w.menu_Administration, "cm_Administration", "Администрирование");
        menu(w.menu_MenuAdministration, "cm_MenuAdministration", "Администрирование");
        item(w.menu_SensorParams, "cm_SensorParams", "Параметры датчика");
        item(w.menu_PortState, "cm_PortState", "Ошибки порта");
        menu(w.menu_MenuHelp, "cm_MenuHelp", "&?");
        item(w.menu_Help, "cm_Help", "Справка");
        item(w.menu_AboutSensor, "cm_AboutSensor", "О датчике");
        item(w.menu_AboutProgram, "cm_AboutProgram", "О программе");
    }

    // The captions are overwritten without asking which sensor is connected, which is why
    // applyUnitLabels, running later, has to bring back those of the current sensor.
    static void applyCaptions(TfrmMain& w, CLanguageReader& r) {
        const QString section = QStringLiteral("Titles");
        // The suffix travels apart from the default, so one key serves two controls: tt_Moment
        // with "," makes the caption that stands before a unit, and without a suffix it names the
        // radio button.
        auto text = [&](const char* key, const char* def, const char* suffix = "") {
            return r.byDefault(section, QString::fromLatin1(key), QString::fromUtf8(def),
                               QString::fromUtf8(suffix));
        };
        w.Title_Moment->setText(text("tt_Moment", "Крутящий момент", ","));
        // Despite its name, Title_Temp is the caption over the speed value, hence the key
        // tt_Speed. The temperature caption is title_Temperature, two lines down.
        w.Title_Temp->setText(text("tt_Speed", "Частота вращения", ","));
        w.Title_Power->setText(text("tt_Power", "Мощность", ","));
        w.title_Temperature->setText(text("tt_Temperature", "Температура", ", °C"));
        w.RB_VisibleMoment->setText(text("tt_Moment", "Крутящий момент"));
        w.RB_VisibleFreq->setText(text("tt_Speed", "Частота вращения"));
        w.RB_VisiblePower->setText(text("tt_Power", "Мощность"));
        w.title_DataAveraging->setText(text("tt_DataAveraging", "Период усреднения, сек"));
        w.title_DigitalFilter->setText(text("tt_DigitalFilter", "Цифровой фильтр"));
        w.title_SensorType->setText(text("tt_SensorType", "Тип", ":"));
        w.title_WaitingResponse->setText(text("tt_WaitingResponse", "Ожидание ответа датчика", ":"));
        w.CB_IncreaseCapacity->setText(text("tt_IncreaseCapacity", "Увеличить разрядность"));
        w.title_ConnectError->setText(text("tt_ConnectError", "ВНИМАНИЕ! Нет связи с датчиком"));
        w.title_Overload->SetText(r.byDefault(QStringLiteral("Messages"), QStringLiteral("msg_Overload"),
                                              QStringLiteral("ПЕРЕГРУЗКА")));
        w.title_RecordTime->setText(text("tt_RecordTime", "Записать, секунд"));
        w.CB_Grid->setText(text("tt_Grid", "Сетка"));
        // The grid check box lies on the chart outside any layout, so nothing else resizes it for
        // a longer word; without this call a translation could be cut off.
        w.CB_Grid->adjustSize();
        w.Chart1->xAxis->setLabel(text("tt_Time", "Время эксперимента, сек"));
        w.Chart1->yAxis2->setLabel(r.byDefault(QStringLiteral("Messages"),
                                               QStringLiteral("msg_TemperatureAxis"),
                                               QStringLiteral("Температура, град Ц.")));
        // Setting an axis label does not repaint the plot. The queued replot waits for the event
        // loop, so several requests made during one language change end in a single redraw.
        w.Chart1->replot(QCustomPlot::rpQueuedReplot);
    }

    static void applyButtonHints(TfrmMain& w, CLanguageReader& r) {
        // keep() is given a key without a section, so the section has to be chosen before the
        // loop. The choice lives in the reader, and each function here that calls keep() makes it
        // anew.
        r.setSection(QStringLiteral("Hints"));
        const std::pair<QWidget*, const char*> rows[] = {
            {w.btn_New, "ht_NewFile"},
            {w.btn_Open, "ht_OpenFile"},
            {w.btn_Save, "ht_SaveFile"},
            {w.btn_SaveAs, "ht_SaveAsText"},
            {w.btn_ShowControlPanel, "ht_ControlPanel"},
            {w.btn_ShowRecordPanel, "ht_RecordPanel"},
            {w.btn_ShowScalePanel, "ht_ScalePanel"},
            {w.btn_ShowSkins, "ht_Skins"},
            {w.btn_Help, "ht_Help"},
            {w.btn_Exit, "ht_Exit"},
            {w.btn_Start, "ht_Start"},
            {w.btn_Stop, "ht_Stop"},
            {w.btn_FirstPage, "ht_FirstPage"},
            {w.btn_PreviousPage, "ht_PreviousPage"},
            {w.btn_NextPage, "ht_NextPage"},
            {w.btn_LastPage, "ht_LastPage"},
        };
        // Keep rule: a language file that lacks a hint leaves the one shown, so switching to it never
        // strips the tool bar of its tool tips.
        for (const auto& [target, key] : rows)
            if (const auto hint = r.keep(QString::fromLatin1(key)))
                target->setToolTip(*hint);
    }

    // These buttons are kept apart from those of applyButtonHints because six of them, the zoom
    // buttons, show a QAction given to them in buildScalePanel, while the two record buttons are
    // made without one. The loop tells the cases apart by defaultAction().
    static void applyChartButtonHints(TfrmMain& w, CLanguageReader& r) {
        r.setSection(QStringLiteral("Hints"));
        const std::pair<QWidget*, const char*> rows[] = {
            {w.btn_ZoomIn, "ht_ZoomIn"},
            {w.btn_ZoomOut, "ht_ZoomOut"},
            {w.btn_ZoomInVertik, "ht_ZoomInVertik"},
            {w.btn_ZoomInit, "ht_ZoomInit"},
            {w.btn_ZoomOnePage, "ht_ZoomOnePage"},
            {w.btn_ZoomOutVertik, "ht_ZoomOutVertik"},
            {w.btn_StartRecord, "ht_StartRecord"},
            {w.btn_ViewData, "ht_ViewData"},
        };
        for (const auto& [target, key] : rows) {
            const auto hint = r.keep(QString::fromLatin1(key));
            if (!hint)
                continue;
            // The scale commands are actions shown by their buttons and by the chart's context menu:
            // the hint is the action's text, and the button takes it from there.
            const auto* button = qobject_cast<QToolButton*>(target);
            // With an action behind the button, a tool tip set on the button alone would be lost
            // at the action's next change, when QToolButton copies text and tool tip from it
            // again, and the context menu would keep the old language.
            if (QAction* action = button ? button->defaultAction() : nullptr) {
                action->setText(*hint);
                action->setToolTip(*hint);
            } else {
                target->setToolTip(*hint);
            }
        }
    }

    // One hint serves as tool tip and as title, the same pairing makeToolPanel sets up. The title
    // is what the system's frame shows while the panel floats.
    static void applyPanelHints(TfrmMain& w, CLanguageReader& r) {
        r.setSection(QStringLiteral("Hints"));
        const std::pair<QDockWidget*, const char*> rows[] = {
            {w.tb_ControlPanel, "ht_ControlPanelTitle"},
            {w.tb_RecordPanel, "ht_RecordPanelTitle"},
            {w.tb_ScalePanel, "ht_ScalePanelTitle"},
        };
        // Keep rule, as for the buttons: a missing hint leaves the panel its tool tip and title.
        for (const auto& [panel, key] : rows) {
            const auto hint = r.keep(QString::fromLatin1(key));
            if (!hint)
                continue;
            panel->setToolTip(*hint);
            panel->setWindowTitle(*hint);
        }
    }

    // The reader is unused, since applyUnitWords has already fetched the words. This group must
    // run after that one and after applyCaptions, whose general captions are adapted here to the
    // connected sensor.
    static void applyUnitLabels(TfrmMain& w, CLanguageReader&) {
        w.LabelPowerAmount->setText(w.UnitWattText);
        w.LabelMomentAmount->setText(w.UnitNewtonText);
        w.title_SpeedUnit->setText(w.UnitSpeedText);
        w.RefreshChartQuantity();
        // The captions above would otherwise forget the sensor on slot 0: a force sensor would read
        // "Крутящий момент," in Newton-metres' place. Its own quantity and unit come back.
        if (const SSensorInfo* sensor = w.CurrentSensor()) {
            w.AdaptToSensor(*sensor);
            w.ShowSensorIDs(); // the slot letter is a word of the language
        }
    }

    static void applyProgramTitle(TfrmMain& w, CLanguageReader& r) {
        // An absent key and an empty value both leave the title as it is. The optional is tested
        // before it is read, so the order of the two conditions matters.
        if (const auto title = r.keepIn(QStringLiteral("Titles"), QStringLiteral("tt_ProgramTitle"));
            title && !title->isEmpty())
            w.SetTitle(*title);
    }

    // The main window's texts that the table above leaves out, so the whole window follows the
    // language: the remaining menu items and menu hints, the hints of the indicator panel, the
    // recording panel and the status bar. Keep rule: without a key the design text stays.
    static void applyOtherTexts(TfrmMain& w, CLanguageReader& r) {
        const std::pair<QAction*, const char*> items[] = {
            {w.MICalibration, "cm_Calibration"},
            {w.Menu_FileInfo, "cm_FileInfo"},
        };
        for (const auto& [item, key] : items)
            if (const auto text = r.keepIn(QStringLiteral("Menu"), QString::fromLatin1(key)))
                item->setText(*text);
        // Menu hints are "short | long"; the menu shows the short part.
        const std::pair<QAction*, const char*> menuHints[] = {
            {w.menu_NewFile, "ht_MenuNewFile"},       {w.menu_OpenFile, "ht_MenuOpenFile"},
            {w.menu_SaveFile, "ht_MenuSaveFile"},     {w.menu_SaveAsText, "ht_MenuSaveAsText"},
            {w.menu_Start, "ht_MenuStart"},           {w.menu_Stop, "ht_MenuStop"},
            {w.menu_SelectPort, "ht_MenuSelectPort"}, {w.menu_MotorCurve, "ht_MenuMotorCurve"},
        };
        for (const auto& [item, key] : menuHints)
            if (const auto hint = r.keepIn(QStringLiteral("Hints"), QString::fromLatin1(key))) {
                // The full text is stored in the dynamic property "hint", and the tool tip gets
                // the part before the bar without its blanks: "Open | Open a data file" gives
                // "Open". A hint without a bar is used whole.
                item->setProperty("hint", *hint);
                item->setToolTip(hint->section(QLatin1Char('|'), 0, 0).trimmed());
            }
        // The first string repeats the object name set in buildIndicatorPanel instead of pointing
        // at the control, so a rename there has to be made here too; the compiler would not notice
        // a mismatch.
        static constexpr SLanguageRow captions[] = {{"GroupBox_Chart", "tt_ChartGroup"}};
        KeepCaptions(r, &w, captions);
        static constexpr SLanguageRow hints[] = {
            {"Title_S0", "ht_InputSignal"},
            {"Error0", "ht_NoConnection"},
            {"CSpinEditTime", "ht_RecordTime"},
            {"StatusBar1_Loss", "ht_LinkLoss"},
        };
        KeepHints(r, &w, hints);
        // Shown while a recording runs, which writes its own state there; idle, the design text.
        if (!w.RecordingRunning())
            w.RecordComment->setText(QStringLiteral("....") +
                                     r.byDefault(QStringLiteral("Messages"), QStringLiteral("msg_Gathering"),
                                                 QStringLiteral("процесс сбора")) +
                                     QStringLiteral("...."));
    }
};

// Adds nine handles to m_languageGroups, counting on from m_languageGroupCount. Registering again
// without unregisterLanguageGroups in between would append a second set.
void TfrmMain::registerLanguageGroups() {
    using Row = void (*)(TfrmMain&, CLanguageReader&);
    // The position decides the order: applyUnitWords gets 10, applyMenus 20, and so on to
    // applyProgramTitle with 80.
    const Row groups[] = {LanguageRows::applyUnitWords,        LanguageRows::applyMenus,
                          LanguageRows::applyCaptions,         LanguageRows::applyButtonHints,
                          LanguageRows::applyChartButtonHints, LanguageRows::applyPanelHints,
                          LanguageRows::applyUnitLabels,       LanguageRows::applyProgramTitle};
    // Group n has the order 10 * n, which leaves 90 to 150 to groups 9 to 15 and puts 160 behind
    // them.
    int order = 10;
    for (Row row : groups) {
        // row is captured by value, as the loop variable is gone when the callback runs. The
        // window is captured as a bare pointer, so the groups must be unregistered before it is
        // destroyed.
        m_languageGroups[m_languageGroupCount++] =
            RegisterLanguageGroup(order, [this, row](CLanguageReader& reader) { row(*this, reader); });
        order += 10;
    }
    // After the whole table, windows of groups 9 to 15 included.
    m_languageGroups[m_languageGroupCount++] = RegisterLanguageGroup(
        160, [this](CLanguageReader& reader) { LanguageRows::applyOtherTexts(*this, reader); });
}

void TfrmMain::unregisterLanguageGroups() {
    for (int i = 0; i < m_languageGroupCount; ++i)
        UnregisterLanguageGroup(m_languageGroups[i]);
    // With the count at zero a second call does nothing, and a later registration fills the array
    // from its start again.
    m_languageGroupCount = 0;
}
