// The settings windows as the main window's menu opens them, in the whole program.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <optional>

#include "core/language/language.h"
#include "core/settings/portdevices.h"
#include "core/settings/settings.h"
#include "core/theme/colortheme.h"
#include "core/theme/currentcolors.h"
#include "gui/chart/chartgraph.h"
#include "core/session/measurementsession.h"
#include "gui/main/mainwindow.h"
#include "gui/main/messagerecorder.h"
#include "gui/main/appwindows.h"
#include "gui/main/startup.h"
#include "gui/sensors/controlindic.h"
#include "gui/settings/colorshemewindow.h"
#include "gui/settings/optionswindow.h"
#include "gui/settings/programoptionswindow.h"
#include "gui/settings/selectfewportswindow.h"
#include "qcustomplot.h"
#include "senslink/senslink.h"
#include "support/simulatedsensor.h"
#include "support/temphome.h"
#include "support/control.h"

namespace {

// Starts from the built-in theme so that fields not set here, such as SecondGraph and ThirdGraph,
// hold usable colours. Values are 0x00BBGGRR, lowest byte red: 0x00405060 is RGB 96, 80, 64.
// FirstGraph reads the same in both byte orders, so it cannot reveal a swap; LitDigit and the
// backgrounds can.
SColorTheme Theme(const QString& name) {
    SColorTheme theme = BuiltInTheme();
    theme.setName(name);
    theme.ChartOuterBackground = 0x00102030; // RGB 48, 32, 16
    theme.ChartInnerBackground = 0x00405060;
    theme.LitDigit = 0x0000A0FF; // RGB 255, 160, 0
    theme.UnlitDigit = 0x00303030;
    theme.FirstGraph = 0x00FF00FF;
    return theme;
}

// Starts the whole program on a temporary home, works its settings windows from the menu and
// checks that a change reaches the main window, the chart and, after restart(), the next run.
class SettingsMenuTest : public CTempHomeTest {
protected:
    void TearDown() override {
        startup.reset();
        ResetActiveLanguage();
        SlotDevices() = {};
        ApplySlotDevices();
        // Some tests name port 1's device to the library directly, past the slot table, so that
        // port gets a call of its own after the slots are applied.
        SenslinkSetPortDevice(1, nullptr);
    }

    void start() {
        startup.emplace(QStringList{QStringLiteral("momentrix")});
        startup->showMainWindow();
        QCoreApplication::processEvents();
    }

    // The running program is ended first, so that whatever it stores at its end is there for the
    // new one to read.
    void restart() {
        startup.reset();
        start();
    }

    TfrmMain& main() const { return startup->mainWindow(); }

    // Runs the action once the modal window it opens is up.
    static void whenModal(std::function<void(QWidget*)> action) {
        // The active window is looked up when the timer fires, not when it is queued, as the
        // dialog does not exist on screen until then. If none is open the action receives null,
        // which child() reports as a failure.
        QTimer::singleShot(0, [action] { action(QApplication::activeModalWidget()); });
    }

    template <class T>
    static T* child(QWidget* window, const char* name) {
        T* found = window ? window->findChild<T*>(QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // The file is simply the encoded records one after another, with nothing before or between
    // them. The first one written becomes position 1 in the dialog's list.
    void writeThemes(const std::vector<SColorTheme>& themes) {
        QByteArray bytes;
        for (const SColorTheme& theme : themes) {
            const auto record = theme.encode();
            bytes.append(record.data(), static_cast<qsizetype>(record.size()));
        }
        home.write(QStringLiteral("themes"), bytes);
    }

    // Sets the theme at a position of the colour dialog's list, as the user does.
    void setTheme(int position) {
        // Unlike the other dialogs here this one does not block: trigger() returns with the window
        // open, so the steps follow directly and need no whenModal.
        Control<QAction>(main(), "menu_SelectSkin")->trigger();
        TfrmColorSheme* colours = startup->windows().frmColorSheme;
        ASSERT_TRUE(colours->isVisible());
        auto* list = child<QComboBox>(colours, "ListThemes");
        list->setCurrentIndex(position);
        // Setting the index from code does not emit activated(), which Qt sends only for a user's
        // choice, so it is sent by hand.
        emit list->activated(position);
        child<QPushButton>(colours, "btn_SetScheme")->click();
        ASSERT_FALSE(colours->isVisible());
    }

    // Compares red, green and blue and ignores alpha. One exact match is enough, so smoothed edges
    // around a digit do no harm.
    static bool holdsColour(const QImage& image, QRgb colour) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                    return true;
        return false;
    }

    MessageRecorder messages;
    std::optional<CStartup> startup;
};

} // namespace

TEST_F(SettingsMenuTest, OptionsFromTheMenuAreTakenOverAfterApply) {
    start();
    whenModal([](QWidget* dialog) {
        auto* periods = child<QComboBox>(dialog, "ComboBoxPeriodMoment");
        periods->setCurrentIndex(4);
        emit periods->activated(4);
        child<QPushButton>(dialog, "btn_Apply")->click();
    });
    // Returns when the dialog has closed, so the checks below see the finished hand-over: the
    // options in memory, the main window's own box, its status text and the stored value. Index 4
    // stands for 4 seconds.
    Control<QAction>(main(), "menu_Options")->trigger();
    EXPECT_EQ(ProgramOptions().PeriodMomentSec, 4.0f);
    EXPECT_EQ(Control<QComboBox>(main(), "ComboBoxPeriodMoment")->currentIndex(), 4);
    EXPECT_EQ(main().StatusText(3), QStringLiteral("Изменены параметры"));
    EXPECT_EQ(ReadPeriodMomentSec(), 4.0f);
}

TEST_F(SettingsMenuTest, AnOptionsDialogThatStaysOpenHandsNothingOver) {
    start();
    // Empties the status text, so that a hand-over that should not happen would show up in it.
    main().ShowStatusMessage(QString());
    whenModal([](QWidget* dialog) {
        // "x" is no number: Apply reports it once and leaves the dialog open. btn_Close then has
        // to end it, or trigger() would not return.
        child<QLineEdit>(dialog, "ESourceTimeDiapazon")->setText(QStringLiteral("x"));
        child<QPushButton>(dialog, "btn_Apply")->click();
        EXPECT_TRUE(dialog->isVisible());
        child<QPushButton>(dialog, "btn_Close")->click();
    });
    Control<QAction>(main(), "menu_Options")->trigger();
    EXPECT_EQ(main().StatusText(3), QString());
    ASSERT_EQ(messages.messages.size(), 1u);
}

TEST_F(SettingsMenuTest, ATitleChangedInThePortSetupRenamesTheTorqueSeriesAtOnce) {
    start();
    whenModal([](QWidget* dialog) {
        child<QLineEdit>(dialog, "EditTitle0")->setText(QStringLiteral("Левый стенд"));
        child<QPushButton>(dialog, "Btn_Ok")->click();
    });
    Control<QAction>(main(), "menu_SelectPort")->trigger();
    EXPECT_EQ(main().chart()->graph(0)->name(), QStringLiteral("Левый стенд"));
    // The first check shows that the name changes without a restart, this one that it was stored.
    restart();
    EXPECT_EQ(main().chart()->graph(0)->name(), QStringLiteral("Левый стенд"));
}

TEST_F(SettingsMenuTest, TheOperatorSeesNoErrorColumn) {
    start();
    TfrmSelectFewPorts* ports = startup->windows().frmSelectFewPorts;
    // isHidden() is used because this window has not been opened: isVisible() would be false for
    // anything in it, while isHidden() tells whether the panel itself was switched off.
    EXPECT_TRUE(child<QWidget>(ports, "Panel_Errors")->isHidden());
    EXPECT_EQ(Control<QComboBox>(main(), "LB_Filter")->count(), 2);
}

TEST_F(SettingsMenuTest, AThemeSetInTheDialogIsInForceAfterARestart) {
    writeThemes({Theme(QStringLiteral("Стенд"))});
    start();
    EXPECT_EQ(CurrentColors().FirstGraph, WinColorToRgb(BuiltInTheme().FirstGraph));
    setTheme(1);
    // CurrentColors holds 0xAARRGGBB with full alpha, so the theme's LitDigit 0x0000A0FF is
    // expected further down as 0xFFFFA000.
    EXPECT_EQ(CurrentColors().FirstGraph, 0xFFFF00FFu);
    restart();
    EXPECT_EQ(CurrentColors().FirstGraph, 0xFFFF00FFu);
    EXPECT_EQ(CurrentColors().LitDigit, 0xFFFFA000u);
    EXPECT_EQ(main().chart()->graph(0)->pen().color(), QColor(255, 0, 255));
}

TEST_F(SettingsMenuTest, TheChartBackgroundAndTheIndicatorDigitsTakeTheThemesColours) {
    writeThemes({Theme(QStringLiteral("Стенд"))});
    start();
    setTheme(1);
    QCustomPlot* chart = main().chart();
    chart->replot();
    const QImage plot = chart->grab().toImage();
    const QRect inner = chart->axisRect()->rect();
    // Widget coordinates are multiplied by this factor because the grabbed image has more pixels
    // than the widget on a scaled display.
    const qreal scale = plot.devicePixelRatio();
    EXPECT_EQ(plot.pixelColor(QPoint(2, 2) * scale), QColor(48, 32, 16));
    // Inside the plotting area most pixels are background; grid lines cross it.
    const QImage area = plot.copy(QRect(inner.topLeft() * scale, inner.size() * scale));
    // Counts background pixels and asks for more than half, as no single point is sure to miss a
    // grid line.
    int background = 0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            background += area.pixelColor(x, y) == QColor(96, 80, 64) ? 1 : 0;
    EXPECT_GT(background, area.width() * area.height() / 2);

    // The panel is shown and slot 0 made active before the value is set; processEvents then lets
    // the labels update before they are grabbed.
    Control<QFrame>(main(), "Panel_Indicator")->show();
    CControlIndicUpg* indicator = main().SlotIndicators[0];
    main().SetIndicatorActive(0);
    indicator->SetTorque(12.5f, 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(holdsColour(Control<QLabel>(main(), "LabelMoment1")->grab().toImage(), qRgb(255, 160, 0)));
    // The unlit digits are on a label of their own behind the value, so their colour is looked for
    // there: 0x30 in each channel is 48.
    EXPECT_TRUE(holdsColour(indicator->shadow(IndicValue::Torque)->grab().toImage(), qRgb(48, 48, 48)));
}

TEST_F(SettingsMenuTest, ADevicePickedInThePortSetupIsTheOneTheNextStartOpens) {
    home.copyShipped(QStringLiteral("sensors.dat"));
    // A short period brings the two points waited for below quickly.
    WritePeriodMomentSec(0.2f);
    WriteSoundOn(false);
    CSimulatedSensor simulator;
    ASSERT_TRUE(simulator.started());
    const QString pty = QString::fromStdString(simulator.path());
    qputenv("MOMENTRIX_PORT29", pty.toLocal8Bit()); // how a simulator is handed to the program
    SenslinkSetPortDevice(1, "/nonexistent/tty");   // port 1 alone would open nothing
    start();

    whenModal([pty](QWidget* dialog) {
        auto* devices = child<QComboBox>(dialog, "CB_Device0");
        const int at = devices->findData(pty);
        EXPECT_GT(at, 0);
        devices->setCurrentIndex(at);
        child<QPushButton>(dialog, "Btn_Ok")->click();
    });
    Control<QAction>(main(), "menu_SelectPort")->trigger();
    // Removed before the measurement starts, so the program can find the simulator only through
    // the device stored for the slot.
    qunsetenv("MOMENTRIX_PORT29");
    EXPECT_EQ(SlotDevices()[0], pty);

    Control<QAction>(main(), "menu_Start")->trigger();
    ASSERT_TRUE(main().session().measuring());
    // Two points prove that data really arrives from the device; the limit of 30 seconds only
    // matters on failure.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return static_cast<int>(main().series(0)->points().size()) >= 2; }, 30000));
    main().StopMeasurement(false);
}

TEST_F(SettingsMenuTest, ANewMeasurementAndAnOpenedFileTakeTheGraphColoursInForce) {
    home.copyShipped(QStringLiteral("sensors.dat"));
    WritePeriodMomentSec(0.2f);
    WriteSoundOn(false);
    CSimulatedSensor simulator;
    ASSERT_TRUE(simulator.started());
    // The simulator is given to port 1 directly here; how a device is chosen is not the subject of
    // this test.
    SenslinkSetPortDevice(1, simulator.path().c_str());
    writeThemes({Theme(QStringLiteral("Стенд"))});
    start();
    // Set after the start and before the measurement, so the series must take colours that changed
    // while the program was running.
    setTheme(1);
    const QColor first = QColor::fromRgb(CurrentColors().FirstGraph);
    const QColor second = QColor::fromRgb(CurrentColors().SecondGraph);
    const QColor third = QColor::fromRgb(CurrentColors().ThirdGraph);

    Control<QAction>(main(), "menu_Start")->trigger();
    ASSERT_TRUE(main().session().measuring());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return static_cast<int>(main().series(0)->points().size()) >= 2; }, 30000));
    main().StopMeasurement(false);
    // Series lie in blocks of four per quantity: 0 and 1 share the first colour, 4 and 5 the
    // second, 8 and 9 the third. The measurement is checked on the first series of each block, the
    // opened file on the second.
    EXPECT_EQ(main().series(0)->pen().color(), first);
    EXPECT_EQ(main().series(4)->pen().color(), second);
    EXPECT_EQ(main().series(8)->pen().color(), third);
    const QString path = home.file(QStringLiteral("run.tzu"));
    ASSERT_TRUE(main().SaveDataFile(path));

    // Opened, every series takes the colour of its quantity, not its design pen.
    main().OpenDataFile(path);
    EXPECT_EQ(main().series(1)->pen().color(), first);
    EXPECT_EQ(main().series(5)->pen().color(), second);
    EXPECT_EQ(main().series(9)->pen().color(), third);
    EXPECT_EQ(main().series(0)->pen().width(), 2); // the design's width stays
}

TEST_F(SettingsMenuTest, StayOnTopIsOfferedStoredAndApplied) {
    start();
    EXPECT_FALSE(main().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    whenModal([](QWidget* dialog) {
        child<QCheckBox>(dialog, "CheckBoxStayOnTop")->setChecked(true);
        child<QPushButton>(dialog, "btn_OK")->click();
    });
    Control<QAction>(main(), "menu_ProgramOptions")->trigger();
    EXPECT_TRUE(main().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Qt hides a window when its flags are changed, so the main window has to be shown again
    // afterwards.
    EXPECT_TRUE(main().isVisible());
    EXPECT_TRUE(ReadStayOnTop());
    // The flag must also be set from the stored option at the start, not just when the dialog
    // closes.
    restart();
    EXPECT_TRUE(main().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}
