/*
 * Tests the main window from outside: a test finds widgets, actions and timers by object name,
 * drives them by clicks, public calls or posted events, and compares what they then show. The
 * fixture shows a fresh window before each of its tests and records message boxes, so no test
 * waits for a user. Object names, Russian texts, shortcuts and intervals are pinned literally, so
 * a rename in the window's design has to be repeated here. The exception test stands alone,
 * without a window, and brings its own recorder.
 */
#include <memory>
#include <thread>

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "core/role/userrole.h"
#include "core/session/measurementsession.h"
#include "gui/main/mainwindow.h"
#include "gui/main/messagerecorder.h"
#include "qcustomplot.h"
#include "support/temphome.h"
#include "support/control.h"

namespace {

// Owns one shown window per test; the base class supplies `home`, where the settings store lives.
class MainWindowTest : public CTempHomeTest {
protected:
    void SetUp() override {
        window = std::make_unique<TfrmMain>();
        window->show();
        // Work that the window queued while being shown runs here, before the test body looks at
        // anything.
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        // Runs after a failed ASSERT too, so a test that left measuring on does not carry that
        // state into the window's destruction.
        window->session().setMeasuringState(false);
        window.reset();
    }

    // Searches the whole child tree for both name and type, so a widget of another class counts as
    // missing. A miss is a non-fatal failure that returns null: callers that use the result
    // directly rely on the name being there, others ASSERT first.
    template <typename T>
    T* find(const char* name) const {
        T* child = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    // Declared before the window so that it is destroyed after it: boxes raised while the window
    // is built, used or torn down all reach the recorder, which answers Ok.
    MessageRecorder messages;
    std::unique_ptr<TfrmMain> window;
};

// One expected menu item; `text` is UTF-8, and an empty `shortcut` demands that the action has
// none.
struct MenuItemCase {
    const char* name;
    const char* text;
    QKeySequence shortcut;
};

} // namespace

TEST_F(MainWindowTest, MenusCarryTheirItemsAndShortcuts) {
    const MenuItemCase items[] = {
        {"menu_NewFile", "Новый", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"menu_OpenFile", "Открыть...", QKeySequence(Qt::Key_F3)},
        {"menu_SaveFile", "Сохранить", QKeySequence(Qt::Key_F2)},
        {"menu_SaveAsText", "Сохранить как txt...", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"menu_Exit", "Выход", {}},
        {"menu_Start", "Начать измерения", QKeySequence(Qt::Key_F5)},
        {"menu_Stop", "Остановить измерения", QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {"menu_SetSensorZero", "Установка 0 датчика...", {}},
        {"menu_Options", "Параметры", {}},
        {"menu_SelectPort", "Настройка портов...", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"menu_SelectSkin", "Настройка цветов", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {"menu_SelectLanguage", "Выбор языка", {}},
        {"menu_Administration", "&Администрирование", {}},
        {"MICalibration", "Калибровка датчика", {}},
        {"menu_SensorParams", "Параметры датчика...", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P)},
        {"menu_PortState", "Ошибки порта", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E)},
        {"menu_Help", "Справка", QKeySequence(Qt::Key_F1)},
        {"menu_AboutSensor", "О датчике", {}},
        {"menu_AboutProgram", "О программе", {}},
        {"menu_ControlPanel", "Панель Управления", {}},
        {"menu_RecordPanel", "Запись", {}},
        {"menu_ScalePanel", "Масштабирование", {}},
    };
    for (const MenuItemCase& item : items) {
        const QAction* action = find<QAction>(item.name);
        // `find` has already reported the name; this stops the test before the null pointer is
        // used.
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromUtf8(item.text)) << item.name;
        EXPECT_EQ(action->shortcut(), item.shortcut) << item.name;
    }

    // Hidden top-level menus are left out, and the lists are compared whole, so the order of the
    // menus counts as well as their texts.
    QStringList visibleMenus;
    for (const QAction* top : window->menuBar()->actions())
        if (top->isVisible())
            visibleMenus << top->text();
    EXPECT_EQ(visibleMenus, (QStringList{"&Файл", "&Измерения", "&Настройка", "&Администрирование", "&?"}));
    // `hint` is read by property name; an absent property gives an empty string and so fails the
    // comparison.
    EXPECT_EQ(find<QAction>("menu_NewFile")->property("hint").toString(),
              QStringLiteral("Новый файл | Очистить график"));
    EXPECT_EQ(find<QAction>("menu_Start")->property("hint").toString(),
              QStringLiteral("Старт (F5) | Начать испытания"));
    EXPECT_EQ(find<QAction>("menu_SelectPort")->property("hint").toString(),
              QStringLiteral("Выбрать рабочие COM - порты"));
    // The item has to exist and be hidden; removing it from the window would break this line too.
    EXPECT_FALSE(find<QAction>("Menu_FileInfo")->isVisible());
}

TEST_F(MainWindowTest, StartsIdleWithTheDesignLayout) {
    EXPECT_TRUE(find<QAction>("menu_Start")->isEnabled());
    EXPECT_TRUE(find<QToolButton>("btn_Start")->isEnabled());
    for (const char* off : {"menu_Stop", "menu_SaveFile", "menu_SaveAsText", "MICalibration"})
        EXPECT_FALSE(find<QAction>(off)->isEnabled()) << off;
    for (const char* off : {"btn_Stop", "btn_Save", "btn_SaveAs", "btn_StartRecord", "btn_ViewData"})
        EXPECT_FALSE(find<QToolButton>(off)->isEnabled()) << off;
    // A widget reports itself visible only while all its ancestors are shown. The fixture has
    // shown the window, so false here comes from the panel or something that holds it.
    EXPECT_FALSE(find<QWidget>("Panel_Indicator")->isVisible());
    EXPECT_FALSE(find<QWidget>("Panel_WaitID")->isVisible());
    EXPECT_FALSE(find<QWidget>("title_ConnectError")->isVisible());
    EXPECT_EQ(find<QLabel>("Label_Model")->text(), QStringLiteral("Unknown"));
    // The cleared indicator: no lit digits (its shadow shows the unlit ones).
    EXPECT_TRUE(find<QLabel>("LabelMoment1")->text().isEmpty());
    // Looked up as plain QObjects: these names must exist, whatever class carries them.
    for (const char* name :
         {"LabelFreq1", "LabelPower1", "LabelTemp1", "Error0", "Title_S0", "CB_IncreaseCapacity",
          "RB_VisibleMoment", "ComboBoxPeriodMoment", "LB_Filter", "CSpinEditTime", "GaugeRecord",
          "RecordComment", "Gauge_WaitID", "btn_ZoomInit", "SpeedButton4"})
        EXPECT_NE(window->findChild<QObject*>(QString::fromLatin1(name)), nullptr) << name;

    QCustomPlot* chart = find<QCustomPlot>("Chart1");
    // The graphs are addressed by index from here on, so the count is a precondition. The names
    // ending in 1 stand at 0, 4 and 8, and the single MSeries comes last at 12; inserting a graph
    // earlier would shift them.
    ASSERT_EQ(chart->graphCount(), 13);
    EXPECT_EQ(chart->graph(0)->name(), QStringLiteral("Sensor 1"));
    EXPECT_EQ(chart->graph(4)->name(), QStringLiteral("Мощность 1"));
    EXPECT_EQ(chart->graph(8)->name(), QStringLiteral("Частота 1"));
    EXPECT_EQ(chart->graph(12)->name(), QStringLiteral("MSeries"));
    EXPECT_EQ(chart->graph(0)->pen().color(), QColor(0, 255, 0));
    // Graph 5 is tied to the right axis from the start, although that axis is still hidden, as
    // checked below.
    EXPECT_EQ(chart->graph(5)->valueAxis(), chart->yAxis2);
    EXPECT_EQ(chart->graph(5)->pen().style(), Qt::DotLine);
    EXPECT_EQ(chart->graph(8)->pen().color(), QColor(0, 128, 255));
    EXPECT_EQ(chart->xAxis->label(), QStringLiteral("Время эксперимента, сек"));
    // The torque view of the reset chart, before any sensor was read: empty quantity and unit.
    EXPECT_EQ(chart->yAxis->label(), QStringLiteral(", "));
    EXPECT_FALSE(chart->yAxis2->visible());
    EXPECT_TRUE(find<QWidget>("CB_Grid")->isVisible());

    // The entries use a decimal comma, so code that turns them into numbers has to expect "0,2"
    // and not "0.2".
    const QStringList periods{"0,2", "0,5", "1", "2", "4", "8", "10"};
    auto* averaging = find<QComboBox>("ComboBoxPeriodMoment");
    ASSERT_EQ(averaging->count(), periods.size());
    for (int i = 0; i < periods.size(); ++i)
        EXPECT_EQ(averaging->itemText(i), periods[i]);

    // The search is recursive, so an extra label nested anywhere in the status bar would change
    // the count.
    EXPECT_EQ(find<QStatusBar>("StatusBar1")->findChildren<QLabel*>().size(), 4);
}

TEST_F(MainWindowTest, MeasuringAndRecordingControlsFollowTheirOperations) {
    // The calls build on one another on the same window: measuring enables Stop and recording, the
    // recording call takes Stop away again, and the reset brings Start back.
    window->SetMeasuringControls(true);
    EXPECT_FALSE(find<QAction>("menu_Start")->isEnabled());
    EXPECT_TRUE(find<QAction>("menu_Stop")->isEnabled());
    EXPECT_TRUE(find<QToolButton>("btn_StartRecord")->isEnabled());
    // With false, the menu item and its button must go grey together; a Stop left enabled in one
    // of them would get round the lock.
    window->SetRecordingControls(false);
    EXPECT_FALSE(find<QAction>("menu_Stop")->isEnabled());
    EXPECT_FALSE(find<QToolButton>("btn_Stop")->isEnabled());
    EXPECT_FALSE(find<QWidget>("CSpinEditTime")->isEnabled());
    window->ResetToNewFile();
    EXPECT_TRUE(find<QToolButton>("btn_Start")->isEnabled());

    window->ShowStatusMessage(QStringLiteral("Изменены параметры"));
    // Panels are numbered from 0, so 3 is the last of the four and the one that takes messages.
    EXPECT_EQ(window->StatusText(3), QStringLiteral("Изменены параметры"));
}

// A failure note longer than its panel is cut on screen; the whole of it is the panel's tool tip.
TEST_F(MainWindowTest, ALongStatusNoteKeepsItsWholeTextInTheToolTip) {
    // 25 + 200 + 25 = 250 characters, with the reason for the failure at the very end, which is
    // the part a cut would hide.
    const QString note = QStringLiteral("Не удалось записать файл ") + QString(200, QLatin1Char('x')) +
                         QStringLiteral(": Нет места на устройстве");
    window->ShowStatusMessage(note);
    const auto* panel = find<QLabel>("StatusBar1_Panel3");
    EXPECT_EQ(panel->toolTip(), note);
    // A later short note has to replace the tool tip as well, or the old failure would still
    // appear under the pointer.
    window->ShowStatusMessage(QStringLiteral("Сохранено"));
    EXPECT_EQ(panel->toolTip(), QStringLiteral("Сохранено"));
}

TEST_F(MainWindowTest, SetTitleAddsTheShortVersionToTheCaption) {
    window->SetTitle(QStringLiteral("Momentrix"));
    // `AppTitle` keeps the bare name while only the caption gets the version, so the suffix cannot
    // pile up when the title is built again from `AppTitle`. The expected caption has to follow
    // the program's version.
    EXPECT_EQ(window->AppTitle, QStringLiteral("Momentrix"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Momentrix v.3.0"));
}

TEST_F(MainWindowTest, ViewButtonsAndMenuItemsKeepThePanelsInStep) {
    // Each row links a button, a menu item and the dock panel that both of them control.
    const std::tuple<const char*, const char*, const char*> pairs[] = {
        {"btn_ShowControlPanel", "menu_ControlPanel", "tb_ControlPanel"},
        {"btn_ShowScalePanel", "menu_ScalePanel", "tb_ScalePanel"},
        {"btn_ShowRecordPanel", "menu_RecordPanel", "tb_RecordPanel"},
    };
    for (const auto& [buttonName, itemName, panelName] : pairs) {
        auto* button = find<QToolButton>(buttonName);
        auto* item = find<QAction>(itemName);
        auto* panel = find<QDockWidget>(panelName);
        // The round starts from a shown panel, which makes the first click below a hide and the
        // second a show.
        EXPECT_TRUE(button->isChecked() && item->isChecked() && panel->isVisible()) << panelName;

        // The click is delivered directly to the button, so its handlers have finished when the
        // call returns and no event pass is needed.
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_FALSE(button->isChecked()) << panelName;
        EXPECT_FALSE(item->isChecked()) << panelName;
        EXPECT_FALSE(panel->isVisible()) << panelName;

        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(button->isChecked() && item->isChecked() && panel->isVisible()) << panelName;
        // A panel brought back must be docked at the bottom again, not left floating or moved to
        // another side.
        EXPECT_FALSE(panel->isFloating()) << panelName;
        EXPECT_EQ(window->dockWidgetArea(panel), Qt::BottomDockWidgetArea) << panelName;
    }
}

TEST_F(MainWindowTest, ClosingAFloatingPanelReleasesItsButton) {
    auto* panel = find<QDockWidget>("tb_RecordPanel");
    auto* button = find<QToolButton>("btn_ShowRecordPanel");
    // Floating turns the panel into a window of its own, which can be closed without touching the
    // button or the menu item.
    panel->setFloating(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel->close());
    // The button has to follow the panel here. If it stayed checked, the next click would only
    // uncheck it, and the user would need two clicks to get the panel back.
    EXPECT_FALSE(button->isChecked());
    EXPECT_FALSE(find<QAction>("menu_RecordPanel")->isChecked());

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(button->isChecked());
}

TEST_F(MainWindowTest, ATerminationSignalClosesWithoutAsking) {
    // Gives the close a running measurement to end; the check on `measuring` below shows that it
    // did.
    window->session().setMeasuringState(true);
    window->CloseWithoutAsking();
    // The recorder keeps every box it answers, so an empty list means that no question was put.
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->session().measuring());
    EXPECT_TRUE(QFile::exists(home.registryPath())); // the placement was saved
}

TEST_F(MainWindowTest, ExitButtonClosesTheWindow) {
    bool closed = false;
    // Both effects are required: the signal for whoever listens to the window, and the window
    // actually hidden.
    QObject::connect(window.get(), &TfrmMain::closed, [&] { closed = true; });
    QTest::mouseClick(find<QToolButton>("btn_Exit"), Qt::LeftButton);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowTest, TheRoleDecidesTheAdministrationControls) {
    // Role, then whether the administration controls show, then whether `Panel_Root` shows. The
    // rows run on one window from the most rights to the fewest, so a control that a lower role
    // fails to hide is caught.
    const std::tuple<std::uint8_t, bool, bool> rows[] = {
        {Developer, true, true}, {Administrator, true, false}, {Operator, false, false}};
    for (const auto& [role, admin, root] : rows) {
        window->ApplyRoleControls(role);
        // A QMenu is itself visible only while popped up; its entry in the menu bar is judged by
        // its action. The role is an 8-bit number that would print as a character, hence the cast
        // to int.
        EXPECT_EQ(find<QMenu>("menu_MenuAdministration")->menuAction()->isVisible(), admin) << int(role);
        EXPECT_EQ(find<QAction>("menu_PortState")->isVisible(), admin) << int(role);
        EXPECT_EQ(find<QWidget>("Panel_Admin")->isVisible(), admin) << int(role);
        EXPECT_EQ(find<QWidget>("Panel_Root")->isVisible(), root) << int(role);
        // These two stay visible in every row, so the role must not hide them.
        EXPECT_TRUE(find<QAction>("menu_SetSensorZero")->isVisible());
        EXPECT_TRUE(find<QAction>("menu_Administration")->isVisible());
    }
}

namespace {
// Counts the custom events a window receives.
class CustomEventCounter final : public QObject {
public:
    int count = 0;

protected:
    // Watches without interfering: returning false lets the event go on to its receiver.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() >= QEvent::User && event->type() <= QEvent::MaxUser)
            ++count;
        return false;
    }
};
} // namespace

TEST_F(MainWindowTest, LibraryMessagesReachOnlyTheLiveWindow) {
    CustomEventCounter counter;
    // Messages for the window arrive at its session object, so the filter sits there and not on
    // the window.
    window->session().installEventFilter(&counter);
    int notAWindow = 0;
    // The target is a bare address from outside. One that belongs to no live window, or null, must
    // be dropped without being used as a window.
    TfrmMain::PostLibraryMessage(&notAWindow, UM_PORTLOST, 0, 0);
    TfrmMain::PostLibraryMessage(nullptr, UM_RECORDDONE, 0, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.count, 0);

    // The library posts from its own threads.
    std::thread library(
        [target = window.get()] { TfrmMain::PostLibraryMessage(target, UM_RECORDPROGRESS, 3, 0); });
    // After the join the event is already queued, so one pass delivers it on this thread. Without
    // the join the pass could run before the post.
    library.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.count, 1);
    window->session().removeEventFilter(&counter);
}

TEST(Application, AnExceptionReachingTheEventLoopIsShownAndTheProgramGoesOn) {
    MessageRecorder messages;
    // The throw happens while the loop delivers the timer event, so it has to be caught around
    // that delivery and turned into a message box; otherwise it would leave `processEvents` and
    // fail the test.
    QTimer::singleShot(0, [] { throw std::runtime_error("Unable to write to /x/Settings.INI"); });
    QCoreApplication::processEvents();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("Unable to write to /x/Settings.INI"));
    EXPECT_EQ(messages.messages[0].icon, QMessageBox::Critical);

    // A second timer shows that the loop still delivers events after the exception.
    bool ranAfter = false;
    QTimer::singleShot(0, [&] { ranAfter = true; });
    QCoreApplication::processEvents();
    EXPECT_TRUE(ranAfter);
}

TEST_F(MainWindowTest, TimersHaveTheirDesignIntervalsAndAdvanceTheirGauges) {
    auto* alert = find<QTimer>("Timer_Alert");
    auto* wait = find<QTimer>("Timer_WaitID");
    auto* experiment = find<QTimer>("Timer_Experiment");
    EXPECT_EQ(alert->interval(), 10);
    EXPECT_EQ(wait->interval(), 100);
    EXPECT_EQ(experiment->interval(), 500);
    for (const QTimer* timer : {alert, wait, experiment})
        EXPECT_FALSE(timer->isActive()) << timer->objectName().toStdString();

    // The first tick comes 10 ms after the timer starts, the following ones once a second.
    alert->start();
    // The first tick itself changes the interval from 10 to 1000, so the change is the sign that
    // it came. The 10 s limit only bounds a slow machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return alert->interval() != 10; }, 10000));
    alert->stop();
    EXPECT_EQ(alert->interval(), 1000);
    // The handlers are called directly, so the result does not depend on the clock. Two ticks add
    // 100 each, the timer's interval in milliseconds: 0, 100, 200.
    Control<QProgressBar>(*window, "Gauge_WaitID")->setValue(0);
    window->Timer_WaitIDTimer();
    window->Timer_WaitIDTimer();
    EXPECT_EQ(Control<QProgressBar>(*window, "Gauge_WaitID")->value(), 200);
    // QProgressBar ignores values outside its range, so the range is set before the value; one
    // tick then moves the gauge from 0 to 1.
    Control<QProgressBar>(*window, "GaugeRecord")->setRange(0, 10);
    Control<QProgressBar>(*window, "GaugeRecord")->setValue(0);
    window->Timer_ExperimentTimer();
    EXPECT_EQ(Control<QProgressBar>(*window, "GaugeRecord")->value(), 1);
}

TEST_F(MainWindowTest, TheLeftAxisWritesValuesWithAtMostThreeDecimals) {
    QCustomPlot* chart = find<QCustomPlot>("Chart1");
    // A range this narrow tempts number formatting into exponents or long fractions. The labels
    // are rebuilt by `replot`, so reading them before it would give the old ones.
    chart->yAxis->setRange(0, 0.01);
    chart->replot();
    const QVector<QString> labels = chart->yAxis->tickVectorLabels();
    ASSERT_FALSE(labels.isEmpty());
    for (const QString& label : labels) {
        EXPECT_FALSE(label.contains(QLatin1Char('e'))) << label.toStdString();
        EXPECT_FALSE(label.contains(QLatin1Char('.'))) << label.toStdString(); // Russian locale: comma
        // For "0,002" the comma is at 1 and the size is 5, so 5 - 1 - 1 = 3 decimals pass; a label
        // without a comma gives -1 and passes as a whole number.
        const qsizetype comma = label.indexOf(QLatin1Char(','));
        EXPECT_TRUE(comma < 0 || label.size() - comma - 1 <= 3) << label.toStdString();
    }
    // The tick step depends on the room the axis has, so either of two likely labels is accepted.
    EXPECT_TRUE(labels.contains(QStringLiteral("0,002")) || labels.contains(QStringLiteral("0,005")));
    // At the other end, a million must be written out in full, with neither an exponent nor group
    // separators.
    chart->yAxis->setRange(0, 2000000);
    chart->replot();
    EXPECT_TRUE(chart->yAxis->tickVectorLabels().contains(QStringLiteral("1000000")));
}
