// Building the main window's controls: top bar, left panel with the indicators, chart, tool panels,
// status bar, timers and file dialogs.
#include "gui/main/mainwindow.h"
#include "core/session/measurementsession.h"

#include "gui/chart/chartsetup.h"

#include <algorithm>
#include <initializer_list>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/chart/chartseries.h"
#include "core/platform/applocale.h"
#include "core/theme/currentcolors.h"
#include "gui/common/clampingspinbox.h"
#include "gui/common/icons.h"
#include "gui/indicators/indicatorscale.h"
#include "gui/main/linklosspanel.h"
#include "gui/indicators/overloadbanner.h"
#include "gui/common/panelgrip.h"
#include "gui/chart/ratedlines.h"
#include "gui/sensors/sevensegment.h"
#include "qcustomplot.h"

namespace {

constexpr int kTopBarHeight = 41;
// makeToolPanel takes 4 pixels off for the content, so a panel's two rows of buttons share 61.
constexpr int kToolStripHeight = 65;
// Used twice: as the least width of the indicator panel and as its share when the splitter is
// first set.
constexpr int kLeftPanelWidth = 217;
// The chart keeps this much of the window however wide the indicator panel is dragged.
constexpr int kChartMinimumWidth = 240;

// Returns the pointer it was given, with its own type, so that creating, naming and assigning a
// control fit in one expression. The names matter beyond debugging: the style sheets below select
// by them, and the language rows refer to some controls by them.
template <typename T>
T* named(T* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

QToolButton* toolButton(QWidget* parent, const QString& name, IconKind icon, const QString& hint,
                        int iconSize = 24) {
    auto* button = named(new QToolButton(parent), name);
    button->setIcon(MakeIcon(icon));
    button->setIconSize(QSize(iconSize, iconSize));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    // A click on a button then leaves the keyboard focus where it was, for instance on the chart.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QLabel* label(QWidget* parent, const QString& name, const QString& text) {
    return named(new QLabel(text, parent), name);
}

// The big digital value labels: lime digits, right-aligned, on the indicator panel's black.
QLabel* valueLabel(QWidget* parent, const QString& name) {
    QLabel* value = label(parent, name, QStringLiteral("0000000"));
    QFont font;
    // The families are tried in turn, and the typewriter hint covers a system that has none of
    // them. Digits of equal width keep a right-aligned number from shifting sideways as it
    // changes.
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                      QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(32);
    font.setBold(true);
    value->setFont(sevenseg::DisplayFont(font));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A widget's own style sheet wins over the rules it inherits, so the digits stay lime although
    // the panels around them set another colour for QLabel.
    value->setStyleSheet(QStringLiteral("color: #00ff00;"));
    return value;
}

// One caption line over a value: "Крутящий момент," followed by its unit.
QWidget* captionRow(QWidget* parent, QLabel* caption, QLabel* unit) {
    auto* row = new QWidget(parent);
    // The row's name is built from the caption's, so the caption must be named before it comes
    // here: Title_Moment gives Title_Moment_Row.
    row->setObjectName(caption->objectName() + QStringLiteral("_Row"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(caption);
    layout->addWidget(unit);
    // The stretch takes up the spare width, which keeps the unit right behind its caption.
    layout->addStretch(1);
    return row;
}

// A row that hides as a whole: caption and unit over a big value label.
struct ValueRow {
    QWidget* panel;
    QLabel* caption;
    QLabel* unit;
    QLabel* value;
};

// The labels are made inside the row's panel, so hiding the panel hides caption, unit and value
// together. The struct merely carries the pointers out to be copied into the window's fields; the
// widgets belong to Qt's parent tree.
ValueRow valueRow(QWidget* parent, const QString& panelName, const QString& captionName,
                  const QString& captionText, const QString& unitName, const QString& unitText,
                  const QString& valueName) {
    ValueRow row;
    row.panel = named(new QWidget(parent), panelName);
    auto* layout = new QVBoxLayout(row.panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    row.caption = label(row.panel, captionName, captionText);
    row.unit = label(row.panel, unitName, unitText);
    layout->addWidget(captionRow(row.panel, row.caption, row.unit));
    row.value = valueLabel(row.panel, valueName);
    layout->addWidget(row.value);
    return row;
}

void styleAxis(QCPAxis* axis) {
    const QColor axisColour(200, 200, 200);
    axis->setBasePen(QPen(axisColour, 1));
    axis->setTickPen(QPen(axisColour, 1));
    axis->setSubTickPen(QPen(axisColour, 1));
    axis->setTickLabelColor(axisColour);
    axis->setLabelColor(QColor(235, 235, 235));
    axis->grid()->setPen(QPen(QColor(70, 70, 70), 1, Qt::DotLine));
    axis->grid()->setSubGridVisible(false);
    // The zero line is drawn lighter than the dotted grid, 110 against 70, so it stands out on the
    // black background.
    axis->grid()->setZeroLinePen(QPen(QColor(110, 110, 110), 1));
}

// Value labels as the designer's format "###0.###" writes them: no grouping, at most three decimals,
// no trailing zeros, the user's decimal separator.
class DesignValueTicker final : public QCPAxisTicker {
protected:
    // The locale, format and precision the plot passes are ignored. Traced through: 100 becomes
    // "100.000", then "100.", then "100"; 0.25 becomes "0.250", then "0.25".
    QString getTickLabel(double tick, const QLocale&, QChar, int) override {
        QString text = QString::number(tick, 'f', 3);
        // Three fixed decimals put a point into the text of any finite tick, and the loop stops
        // there at the latest, so the zeros of 100 itself are not eaten.
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        // A tick a hair below zero, such as -0.0001, is written as "-0.000" and trimmed to "-0";
        // the axis should show a plain zero.
        if (text == QLatin1String("-0"))
            text = QStringLiteral("0");
        // The separator is swapped last, because the steps above look for a point.
        return text.replace(QLatin1Char('.'), AppLocale::decimalSeparator());
    }
};

} // namespace

// The buttons start with Russian design hints, which applyButtonHints replaces later where the
// language file has its own. The order of the addWidget calls, not of creation, is the order on
// the bar.
void TfrmMain::buildTopBar() {
    ControlBar2 = named(new QToolBar(this), QStringLiteral("ControlBar2"));
    ControlBar2->setMovable(false);
    ControlBar2->setFloatable(false);
    ControlBar2->setIconSize(QSize(24, 24));
    ControlBar2->setMinimumHeight(kTopBarHeight);
    // The bar swallows the right click itself. Without this the click would pass to the main
    // window, which answers it with its own menu for showing and hiding panels and tool bars.
    ControlBar2->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, ControlBar2);

    btn_New =
        toolButton(ControlBar2, QStringLiteral("btn_New"), IconKind::NewFile, QStringLiteral("Новый файл"));
    btn_Open = toolButton(ControlBar2, QStringLiteral("btn_Open"), IconKind::OpenFile,
                          QStringLiteral("Открыть файл"));
    btn_Save = toolButton(ControlBar2, QStringLiteral("btn_Save"), IconKind::SaveFile,
                          QStringLiteral("Сохранить файл"));
    btn_SaveAs = toolButton(ControlBar2, QStringLiteral("btn_SaveAs"), IconKind::SaveAsText,
                            QStringLiteral("Сохранить как текстовый файл"));
    btn_ShowControlPanel =
        toolButton(ControlBar2, QStringLiteral("btn_ShowControlPanel"), IconKind::ControlPanel,
                   QStringLiteral("Показать/скрыть Панель Управления"));
    btn_ShowRecordPanel = toolButton(ControlBar2, QStringLiteral("btn_ShowRecordPanel"),
                                     IconKind::RecordPanel, QStringLiteral("Показать/скрыть Панель Записи"));
    btn_ShowScalePanel = toolButton(ControlBar2, QStringLiteral("btn_ShowScalePanel"), IconKind::ScalePanel,
                                    QStringLiteral("Показать/скрыть Панель Масштабирования"));
    // The toggles start checked to agree with the tool panels, which makeToolPanel creates without
    // hiding them.
    for (QToolButton* toggle : {btn_ShowControlPanel, btn_ShowRecordPanel, btn_ShowScalePanel}) {
        toggle->setCheckable(true);
        toggle->setChecked(true);
    }
    btn_ShowSkins = toolButton(ControlBar2, QStringLiteral("btn_ShowSkins"), IconKind::Skins,
                               QStringLiteral("Настройка цветов"));
    btn_Help = toolButton(ControlBar2, QStringLiteral("btn_Help"), IconKind::Help, QStringLiteral("Справка"));
    btn_Exit = toolButton(ControlBar2, QStringLiteral("btn_Exit"), IconKind::Exit,
                          QStringLiteral("Выход из программы"));

    ControlBar2->addWidget(btn_New);
    ControlBar2->addWidget(btn_Open);
    ControlBar2->addWidget(btn_Save);
    ControlBar2->addWidget(btn_SaveAs);
    ControlBar2->addSeparator();
    ControlBar2->addWidget(btn_ShowControlPanel);
    ControlBar2->addWidget(btn_ShowRecordPanel);
    ControlBar2->addWidget(btn_ShowScalePanel);
    ControlBar2->addSeparator();
    ControlBar2->addWidget(btn_ShowSkins);
    ControlBar2->addWidget(btn_Help);
    ControlBar2->addSeparator();
    ControlBar2->addWidget(btn_Exit);

    // The role panels live in one holder, so that showing and hiding them is plain widget visibility.
    auto* rolePanels = new QWidget(ControlBar2);
    auto* roleLayout = new QHBoxLayout(rolePanels);
    roleLayout->setContentsMargins(0, 0, 0, 0);
    roleLayout->setSpacing(0);
    Panel_Admin = named(new QWidget(rolePanels), QStringLiteral("Panel_Admin"));
    // The fixed width keeps the panel's place on the bar although no control is put into it here;
    // with no content it would otherwise have no width of its own.
    Panel_Admin->setFixedWidth(97);
    Panel_Root = named(new QWidget(rolePanels), QStringLiteral("Panel_Root"));
    Panel_Root->setFixedWidth(303);
    auto* rootLayout = new QHBoxLayout(Panel_Root);
    rootLayout->setContentsMargins(4, 0, 0, 0);
    SpeedButton4 =
        toolButton(Panel_Root, QStringLiteral("SpeedButton4"), IconKind::Debug, QStringLiteral("Debug"));
    SpeedButton4->setText(QStringLiteral("Debug"));
    // A tool button shows just its icon by default, so the text set above would stay invisible
    // without this style.
    SpeedButton4->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    rootLayout->addWidget(SpeedButton4);
    rootLayout->addStretch(1);
    roleLayout->addWidget(Panel_Admin);
    roleLayout->addWidget(Panel_Root);
    ControlBar2->addWidget(rolePanels);
}

// Must run before buildChart, which takes the splitter made here as its parent and adds the chart
// to it. The steps inside depend on each other too: the scaler at the end receives labels that
// buildIndicatorPanel creates halfway through.
void TfrmMain::buildLeftPanel() {
    // The indicator panel and the chart share the window's width; the panel can be dragged wider
    // for digits that read from across the bench, and both grow in proportion with the window.
    auto* central = new QSplitter(Qt::Horizontal, this);
    central->setObjectName(QStringLiteral("IndicatorSplitter"));
    // Otherwise a drag past the minimum width would fold the indicator panel or the chart away
    // completely.
    central->setChildrenCollapsible(false);
    central->setHandleWidth(5);
    m_indicatorSplitter = central;

    Panel_Backgr = named(new QFrame(central), QStringLiteral("Panel_Backgr"));
    Panel_Backgr->setMinimumWidth(kLeftPanelWidth);
    // The digits shrink to the panel's height, so the panel never holds the window's height up.
    Panel_Backgr->setMinimumHeight(1);
    Panel_Backgr->setAutoFillBackground(true);
    // The rules select by object name, so they reach this frame and its labels and nothing else in
    // the window. Renaming one of the named controls would silently drop its colour.
    Panel_Backgr->setStyleSheet(
        QStringLiteral("QFrame#Panel_Backgr { background: #27303c; }"
                       "QFrame#Panel_Backgr QLabel { color: #d8dee6; }"
                       "QFrame#Panel_Backgr QLabel#LSensorTitle { color: white; font-weight: bold; }"
                       "QFrame#Panel_Backgr QLabel#title_ConnectError { color: #ff3b30; font-weight: bold; }"
                       "QFrame#Panel_Backgr QLabel#Label_Model { color: white; font-weight: bold; }"));
    auto* left = new QVBoxLayout(Panel_Backgr);
    left->setContentsMargins(8, 8, 8, 8);
    left->setSpacing(6);

    LSensorTitle = label(Panel_Backgr, QStringLiteral("LSensorTitle"), QString());
    LSensorTitle->setWordWrap(true);
    left->addWidget(LSensorTitle);

    auto* typeRow = new QHBoxLayout;
    title_SensorType = label(Panel_Backgr, QStringLiteral("title_SensorType"), QStringLiteral("Тип:"));
    Label_Model = label(Panel_Backgr, QStringLiteral("Label_Model"), QString());
    typeRow->addWidget(title_SensorType);
    typeRow->addWidget(Label_Model, 1);
    left->addLayout(typeRow);

    Panel_Indicator = named(new QFrame(Panel_Backgr), QStringLiteral("Panel_Indicator"));
    left->addWidget(Panel_Indicator);
    Panel_Indicator->setLayout(new QVBoxLayout);
    Panel_Indicator->layout()->setContentsMargins(0, 0, 0, 0);
    // Panel_Indicator has to exist by now, as buildIndicatorPanel makes its frame a child of it.
    Panel_Indicator->layout()->addWidget(buildIndicatorPanel());

    title_ConnectError = label(Panel_Backgr, QStringLiteral("title_ConnectError"),
                               QStringLiteral("ВНИМАНИЕ! Нет связи с датчиком"));
    title_ConnectError->setWordWrap(true);
    // A hidden widget takes no room in a layout, so the warning costs no height until it is shown.
    title_ConnectError->hide();
    left->addWidget(title_ConnectError);
    // The stretch pushes the waiting panel, added after it, to the bottom edge.
    left->addStretch(1);

    Panel_WaitID = named(new QFrame(Panel_Backgr), QStringLiteral("Panel_WaitID"));
    auto* wait = new QVBoxLayout(Panel_WaitID);
    wait->setContentsMargins(0, 0, 0, 0);
    title_WaitingResponse = label(Panel_WaitID, QStringLiteral("title_WaitingResponse"),
                                  QStringLiteral("Ожидание ответа датчика:"));
    Gauge_WaitID = named(new QProgressBar(Panel_WaitID), QStringLiteral("Gauge_WaitID"));
    // The range is in milliseconds. Timer_WaitIDTimer adds the timer's interval at each tick, so
    // at the 100 ms set in buildTimers the bar is full after 80 ticks, or 8 seconds. Changing the
    // interval keeps the bar true to time; changing the wait means changing this number.
    Gauge_WaitID->setRange(0, 8000);
    Gauge_WaitID->setValue(0);
    Gauge_WaitID->setTextVisible(false);
    wait->addWidget(title_WaitingResponse);
    wait->addWidget(Gauge_WaitID);
    Panel_WaitID->hide();
    left->addWidget(Panel_WaitID);

    // Added first, the indicator panel becomes the splitter's left side; buildChart adds the right
    // one.
    central->addWidget(Panel_Backgr);
    setCentralWidget(central);

    // The groups are matched to the fields of Controls by position, so their order here must
    // follow that struct. All labels named must already be created, since their pointers are
    // copied into the braces now.
    m_indicatorScaler = new CIndicatorScaler(
        CIndicatorScaler::Controls{
            Panel_Backgr,
            {LabelMoment1, LabelFreq1, LabelPower1},
            {LabelTemp1},
            {Title_Moment, LabelMomentAmount, Title_Temp, title_SpeedUnit, Title_Power, LabelPowerAmount,
             title_Temperature},
            {PTemperature},
            {Panel_Indicator, Panel_Freq, Panel_Power},
        },
        this);
}

// Builds the black face from top to bottom and returns it for the caller to place. On the way it
// fills the window's fields for the labels, radio buttons and check box, so code that uses them
// has to wait until this has run.
QWidget* TfrmMain::buildIndicatorPanel() {
    auto* panel = new QFrame(Panel_Indicator);
    panel->setObjectName(QStringLiteral("IndicatorFace"));
    panel->setStyleSheet(QStringLiteral(
        "QFrame#IndicatorFace { background: black; border: 1px solid #5a6472; border-radius: 3px; }"
        "QFrame#IndicatorFace QLabel { color: #c9d1dc; }"
        "QFrame#IndicatorFace QRadioButton, QFrame#IndicatorFace QCheckBox { color: #e4e9ef; }"
        "QFrame#IndicatorFace QGroupBox { color: #e4e9ef; border: 1px solid #4a525e; border-radius: 3px;"
        "  margin-top: 8px; padding-top: 4px; }"
        "QFrame#IndicatorFace QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0 3px; }"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(0);

    // Title panel and error mark of indicator 0, shown by the indicator when it is in use.
    auto* marks = new QHBoxLayout;
    Title_S0 = label(panel, QStringLiteral("Title_S0"), QString());
    Title_S0->setToolTip(QStringLiteral("Вкл / выкл график входного сигнала"));
    Title_S0->hide();
    Error0 = label(panel, QStringLiteral("Error0"), QStringLiteral("●"));
    Error0->setToolTip(QStringLiteral("Нет связи с датчиком"));
    Error0->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    Error0->hide();
    marks->addWidget(Title_S0, 1);
    marks->addWidget(Error0);
    layout->addLayout(marks);

    Title_Moment = label(panel, QStringLiteral("Title_Moment"), QStringLiteral("Крутящий момент,"));
    LabelMomentAmount = label(panel, QStringLiteral("LabelMomentAmount"), QStringLiteral("Нм"));
    QWidget* momentCaption = captionRow(panel, Title_Moment, LabelMomentAmount);
    layout->addWidget(momentCaption);
    // The banner is not added to the layout, so it takes no height from the rows. It is given the
    // torque caption's row, which is why that row is assembled here by hand and not through
    // valueRow.
    title_Overload = new COverloadBanner(momentCaption, panel);
    LabelMoment1 = valueLabel(panel, QStringLiteral("LabelMoment1"));
    layout->addWidget(LabelMoment1);

    const ValueRow freq = valueRow(panel, QStringLiteral("Panel_Freq"), QStringLiteral("Title_Temp"),
                                   QStringLiteral("Частота вращения,"), QStringLiteral("title_SpeedUnit"),
                                   QStringLiteral("об/ мин"), QStringLiteral("LabelFreq1"));
    // The struct is local, but the widgets behind its pointers live on as children of the panel.
    Panel_Freq = freq.panel;
    Title_Temp = freq.caption;
    title_SpeedUnit = freq.unit;
    LabelFreq1 = freq.value;
    layout->addWidget(Panel_Freq);

    const ValueRow power = valueRow(panel, QStringLiteral("Panel_Power"), QStringLiteral("Title_Power"),
                                    QStringLiteral("Мощность,"), QStringLiteral("LabelPowerAmount"),
                                    QStringLiteral("Вт"), QStringLiteral("LabelPower1"));
    Panel_Power = power.panel;
    Title_Power = power.caption;
    LabelPowerAmount = power.unit;
    LabelPower1 = power.value;
    layout->addWidget(Panel_Power);

    PTemperature = named(new QFrame(panel), QStringLiteral("PTemperature"));
    auto* temperature = new QHBoxLayout(PTemperature);
    temperature->setContentsMargins(0, 0, 0, 0);
    title_Temperature =
        label(PTemperature, QStringLiteral("title_Temperature"), QStringLiteral("Температура, "));
    LabelTemp1 = label(PTemperature, QStringLiteral("LabelTemp1"), QStringLiteral("00000"));
    LabelTemp1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelTemp1->setStyleSheet(QStringLiteral("color: #00ff00; font-weight: bold;"));
    LabelTemp1->setFont(sevenseg::DisplayFont(LabelTemp1->font()));
    temperature->addWidget(title_Temperature);
    temperature->addStretch(1);
    temperature->addWidget(LabelTemp1);
    PTemperature->hide();
    layout->addWidget(PTemperature);

    layout->addSpacing(4);
    GroupBox_Chart = named(new QGroupBox(QStringLiteral("График"), panel), QStringLiteral("GroupBox_Chart"));
    auto* choice = new QVBoxLayout(GroupBox_Chart);
    choice->setContentsMargins(8, 6, 6, 4);
    choice->setSpacing(1);
    RB_VisibleMoment = named(new QRadioButton(QStringLiteral("Крутящий момент"), GroupBox_Chart),
                             QStringLiteral("RB_VisibleMoment"));
    RB_VisibleFreq = named(new QRadioButton(QStringLiteral("Частота вращения"), GroupBox_Chart),
                           QStringLiteral("RB_VisibleFreq"));
    RB_VisiblePower = named(new QRadioButton(QStringLiteral("Мощность"), GroupBox_Chart),
                            QStringLiteral("RB_VisiblePower"));
    // Radio buttons with the same parent exclude each other, so checking one settles all three.
    // Torque is the choice that stays on screen when the speed and power buttons are hidden below.
    RB_VisibleMoment->setChecked(true);
    choice->addWidget(RB_VisibleMoment);
    choice->addWidget(RB_VisibleFreq);
    choice->addWidget(RB_VisiblePower);
    layout->addWidget(GroupBox_Chart);

    layout->addSpacing(4);
    CB_IncreaseCapacity = named(new QCheckBox(QStringLiteral("Увеличить разрядность"), panel),
                                QStringLiteral("CB_IncreaseCapacity"));
    layout->addWidget(CB_IncreaseCapacity);
    layout->addStretch(1);

    // Speed and power appear once a sensor with a speed channel is identified.
    for (QWidget* speedControl :
         {static_cast<QWidget*>(Panel_Freq), static_cast<QWidget*>(Panel_Power),
          static_cast<QWidget*>(RB_VisibleFreq), static_cast<QWidget*>(RB_VisiblePower)})
        speedControl->hide();
    return panel;
}

// Needs buildLeftPanel to have run, because the central widget and m_indicatorSplitter come from
// there. The series are set up before the experiment is shown and before the rated lines are tied
// to the first torque series.
void TfrmMain::buildChart() {
    Chart1 = named(new QCustomPlot(centralWidget()), QStringLiteral("Chart1"));
    Chart1->setBackground(QBrush(Qt::black));
    Chart1->axisRect()->setBackground(QBrush(Qt::black));
    Chart1->legend->setVisible(false);
    Chart1->setNoAntialiasingOnDrag(true);
    Chart1->setInteraction(QCP::iRangeDrag, true);
    // Dragging moves the chart along time only; the vertical range stays as it was set.
    Chart1->axisRect()->setRangeDrag(Qt::Horizontal);
    // An empty set of orientations keeps the plot's built-in wheel zoom off, so the wheel is free
    // for the window's own scale commands.
    Chart1->axisRect()->setRangeZoom(Qt::Orientations());
    Chart1->setFocusPolicy(Qt::ClickFocus);
    Chart1->setMinimumWidth(kChartMinimumWidth);

    for (QCPAxis* axis : {Chart1->xAxis, Chart1->yAxis, Chart1->xAxis2, Chart1->yAxis2})
        styleAxis(axis);
    // The left axis alone gets this ticker. The shared pointer owns it, so nothing has to delete
    // it.
    Chart1->yAxis->setTicker(QSharedPointer<QCPAxisTicker>(new DesignValueTicker));
    Chart1->xAxis->setRange(0, 60);
    Chart1->yAxis->setRange(0, 100);

    // The 13 series in their fixed order: 0-3 torque, 4-7 power, 8-11 speed of slots 1-4, 12 the marker.
    SetupChartSeries(Chart1);
    ShowExperimentSeries(Chart1, m_experiment);
    // The rated value and the alarm colour are passed as functions, not as values, so each call
    // reads what holds at that moment, after a change of sensor or colours too. The first function
    // uses the window, which is also the parent of the object.
    m_ratedLines = new CRatedLines(
        Chart1, Chart::TorqueSeries(0), [this] { return RatedValueOnScreen(); },
        [] { return static_cast<QRgb>(CurrentColors().Alarm); }, this);

    // The check box is a child of the plot and floats over it outside any layout, so its size has
    // to be fitted by hand, here and again when applyCaptions changes the word.
    CB_Grid = named(new QCheckBox(QStringLiteral("Сетка"), Chart1), QStringLiteral("CB_Grid"));
    CB_Grid->setChecked(true);
    CB_Grid->setStyleSheet(QStringLiteral("QCheckBox { color: #d0d0d0; background: transparent; }"));
    CB_Grid->adjustSize();
    Chart1->installEventFilter(this);

    m_indicatorSplitter->addWidget(Chart1);
    // The two numbers add up to kDesignWidth. QSplitter treats them as proportions when the real
    // width differs, within the minimum widths of both sides.
    m_indicatorSplitter->setSizes({kLeftPanelWidth, kDesignWidth - kLeftPanelWidth});
}

// The dock is returned without a place; buildToolPanels docks it. The content comes without a
// parent and is adopted by the dock in setWidget. The hint is title and tool tip in one.
QDockWidget* TfrmMain::makeToolPanel(const QString& name, const QString& hint, int width, QWidget* content) {
    auto* dock = named(new QDockWidget(hint, this), name);
    dock->setToolTip(hint);
    // The vertical title bar puts the grip at the side of the strip, where it costs width instead
    // of the scarce height. With the top and bottom areas allowed alone, a panel stays a
    // horizontal strip.
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable |
                      QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetVerticalTitleBar);
    dock->setAllowedAreas(Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea);
    content->resize(width, content->sizeHint().height()); // design width; the layout decides the minimum
    // 65 - 4 = 61 pixels for each panel, so panels docked side by side have contents of equal
    // height.
    content->setFixedHeight(kToolStripHeight - 4);
    dock->setWidget(content);
    dock->installEventFilter(this);
    // Docked, a panel shows only its grip; floating, it is a small window with the system's frame
    // and close button.
    auto* grip = new CPanelGrip(dock);
    dock->setTitleBarWidget(grip);
    // The grip is the context of the connection, so the connection ends with it and the lambda
    // cannot run on a deleted grip.
    connect(dock, &QDockWidget::topLevelChanged, grip, [dock, grip](bool floating) {
        // A null title bar brings back the system's frame. Qt then releases the grip without
        // deleting or hiding it, hence the hide() below, or it would linger on the floating panel.
        // On docking, setting it again also shows it.
        dock->setTitleBarWidget(floating ? nullptr : grip);
        if (floating)
            grip->hide();
    });
    return dock;
}

namespace {
// The tight spacing makes two rows fit: of the 61 pixels, 2 + 2 go to the margins and 2 to the
// gap, which leaves 55, or about 27 a row.
QGridLayout* panelGrid(QWidget* panel) {
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(2);
    return grid;
}

// A tool panel's button and its cell in the panel's grid.
struct SPanelButton {
    // A reference to the window's own pointer field, so the table entry says where the new button
    // is to be stored.
    QToolButton*& button;
    const char* name;
    IconKind icon;
    const char* hint; // UTF-8
    int iconSize;
    int row;
    int column;
    // Entries that leave out the spans take one cell. btn_Start ends in 0, 0, 1, 2 and so covers
    // columns 0 and 1 of the first row.
    int rowSpan = 1;
    int columnSpan = 1;
};

// Makes a tool panel's buttons in the order given and places each in its cell.
void addPanelButtons(QWidget* panel, QGridLayout* grid, std::initializer_list<SPanelButton> buttons) {
    for (const SPanelButton& cell : buttons) {
        // The entry is const, yet this assignment is allowed: const does not reach through a
        // reference member, and the write lands in the window's field. From here on btn_Start and
        // the others are valid.
        cell.button = toolButton(panel, QString::fromLatin1(cell.name), cell.icon,
                                 QString::fromUtf8(cell.hint), cell.iconSize);
        grid->addWidget(cell.button, cell.row, cell.column, cell.rowSpan, cell.columnSpan);
    }
}
} // namespace

// Columns 0 to 3 hold the buttons, 4 is a gap, 5 the captions and 6 the boxes. Start and Stop span
// two columns each, above the four page buttons. The widget has no parent until makeToolPanel
// hands it to its dock.
QWidget* TfrmMain::buildControlPanel() {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("ControlPanelContent"));
    QGridLayout* grid = panelGrid(panel);
    addPanelButtons(
        panel, grid,
        {
            {btn_Start, "btn_Start", IconKind::Start, "Начать измерения", 20, 0, 0, 1, 2},
            {btn_Stop, "btn_Stop", IconKind::Stop, "Остановить измерения", 20, 0, 2, 1, 2},
            {btn_FirstPage, "btn_FirstPage", IconKind::FirstPage, "Первая страница", 18, 1, 0},
            {btn_PreviousPage, "btn_PreviousPage", IconKind::PreviousPage, "Предыдущая страница", 18, 1, 1},
            {btn_NextPage, "btn_NextPage", IconKind::NextPage, "Следующая страница", 18, 1, 2},
            {btn_LastPage, "btn_LastPage", IconKind::LastPage, "Последняя страница", 18, 1, 3},
        });
    // A tool button keeps to its size hint by default; the policy lets these two fill both of
    // their columns.
    for (QToolButton* big : {btn_Start, btn_Stop})
        big->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    title_DataAveraging =
        label(panel, QStringLiteral("title_DataAveraging"), QStringLiteral("Период усреднения, сек"));
    ComboBoxPeriodMoment = named(new QComboBox(panel), QStringLiteral("ComboBoxPeriodMoment"));
    // The periods are fixed texts with a decimal comma, in rising order. Adding items to an empty
    // box selects the first, so it starts at "0,2".
    ComboBoxPeriodMoment->addItems({QStringLiteral("0,2"), QStringLiteral("0,5"), QStringLiteral("1"),
                                    QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("8"),
                                    QStringLiteral("10")});
    title_DigitalFilter =
        label(panel, QStringLiteral("title_DigitalFilter"), QStringLiteral("Цифровой фильтр"));
    LB_Filter = named(new QComboBox(panel), QStringLiteral("LB_Filter"));
    for (QComboBox* box : {ComboBoxPeriodMoment, LB_Filter}) {
        // With the policy below, the width follows five characters and not the entries, so filling
        // LB_Filter later, or with longer words, does not widen the panel.
        box->setMinimumContentsLength(5);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }

    grid->setColumnMinimumWidth(4, 6);
    grid->addWidget(title_DataAveraging, 0, 5);
    grid->addWidget(ComboBoxPeriodMoment, 0, 6);
    grid->addWidget(title_DigitalFilter, 1, 5);
    grid->addWidget(LB_Filter, 1, 6);
    // Spare width goes to the captions, while the buttons and boxes keep theirs.
    grid->setColumnStretch(5, 1);
    return panel;
}

// The grid has two rows of three: horizontal zoom and the whole chart above, vertical zoom and the
// initial scale below.
QWidget* TfrmMain::buildScalePanel() {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("ScalePanelContent"));
    QGridLayout* grid = panelGrid(panel);
    addPanelButtons(
        panel, grid,
        {
            {btn_ZoomIn, "btn_ZoomIn", IconKind::ZoomIn, "Крупным планом по горизонтали", 20, 0, 0},
            {btn_ZoomOut, "btn_ZoomOut", IconKind::ZoomOut, "Мелким планом по горизонтали", 20, 0, 1},
            {btn_ZoomOnePage, "btn_ZoomOnePage", IconKind::ZoomOnePage, "График целиком на странице", 20, 0,
             2},
            {btn_ZoomInVertik, "btn_ZoomInVertik", IconKind::ZoomInVertical, "Крупным планом по вертикали",
             20, 1, 0},
            {btn_ZoomOutVertik, "btn_ZoomOutVertik", IconKind::ZoomOutVertical, "Мелким планом по вертикали",
             20, 1, 1},
            {btn_ZoomInit, "btn_ZoomInit", IconKind::ZoomInit, "Первоначальный масштаб", 20, 1, 2},
        });
    // Each command is an action the button shows, so the chart's context menu and wheel offer the
    // very same commands: one handler, one enabled state, one text per language.
    for (QToolButton* button :
         {btn_ZoomIn, btn_ZoomOut, btn_ZoomOnePage, btn_ZoomInVertik, btn_ZoomOutVertik, btn_ZoomInit}) {
        // The action takes the icon and the hint, as its text, from the button. They must be read
        // before setDefaultAction, which from then on copies in the other direction, from action
        // to button. The window is the parent, so the action does not depend on the panel.
        auto* action = new QAction(button->icon(), button->toolTip(), this);
        action->setObjectName(button->objectName() + QStringLiteral("_Action"));
        // A click on the button now triggers the action, and disabling the action greys the button
        // as well.
        button->setDefaultAction(action);
    }
    return panel;
}

QWidget* TfrmMain::buildRecordPanel() {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("RecordPanelContent"));
    QGridLayout* grid = panelGrid(panel);
    addPanelButtons(
        panel, grid,
        {
            {btn_StartRecord, "btn_StartRecord", IconKind::StartRecord, "Начать запись", 20, 0, 0, 2, 1},
            {btn_ViewData, "btn_ViewData", IconKind::ViewData, "Посмотреть последние записанные данные", 20,
             0, 1, 2, 1},
        });
    title_RecordTime = label(panel, QStringLiteral("title_RecordTime"), QStringLiteral(" Записать, секунд "));
    CSpinEditTime = named(new CClampingSpinBox(panel), QStringLiteral("CSpinEditTime"));
    CSpinEditTime->setRange(2, 60);
    CSpinEditTime->setValue(5);
    // An unfinished entry is corrected to the nearest limit and not to the former value: with 5
    // set, typing 1 and leaving the box gives 2. The limits also stand in the tool tip below and
    // have to be changed together with it.
    CSpinEditTime->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    CSpinEditTime->setToolTip(QStringLiteral("Время записи (от 2 до 60 сек)"));
    GaugeRecord = named(new QProgressBar(panel), QStringLiteral("GaugeRecord"));
    GaugeRecord->setTextVisible(false);
    GaugeRecord->setMaximumHeight(10);
    GaugeRecord->hide();
    RecordComment = label(panel, QStringLiteral("RecordComment"), QStringLiteral("....процесс сбора...."));
    RecordComment->hide();

    grid->addWidget(title_RecordTime, 0, 2);
    grid->addWidget(CSpinEditTime, 1, 2);
    // While a recording runs the comment and the gauge take the places of the caption and the
    // record-time box (disabled meanwhile), so the panel keeps its height and nothing is squeezed.
    grid->addWidget(RecordComment, 0, 2);
    grid->addWidget(GaugeRecord, 1, 2);
    grid->setColumnStretch(2, 1);
    return panel;
}

// The panels end up from left to right as control, scale, record. Each is built complete with its
// content before it is docked.
void TfrmMain::buildToolPanels() {
    // This replaces Qt's default options, which also allow tabs, so a panel dropped onto another
    // cannot disappear behind it as a tab.
    setDockOptions(QMainWindow::AnimatedDocks);
    tb_ControlPanel = makeToolPanel(QStringLiteral("tb_ControlPanel"), QStringLiteral("Панель Управления"),
                                    320, buildControlPanel());
    tb_ScalePanel = makeToolPanel(QStringLiteral("tb_ScalePanel"), QStringLiteral("Панель Масштабирование"),
                                  112, buildScalePanel());
    tb_RecordPanel = makeToolPanel(QStringLiteral("tb_RecordPanel"), QStringLiteral("Панель Запись"), 180,
                                   buildRecordPanel());
    addDockWidget(Qt::BottomDockWidgetArea, tb_ControlPanel);
    // splitDockWidget needs its first panel docked already, so the order of these three calls
    // matters: each new panel takes the place to the right of the one before.
    splitDockWidget(tb_ControlPanel, tb_ScalePanel, Qt::Horizontal);
    splitDockWidget(tb_ScalePanel, tb_RecordPanel, Qt::Horizontal);
}

// Fills StatusPanels by index from left to right; code writing to the status bar relies on these
// positions and on this having run.
void TfrmMain::buildStatusBar() {
    StatusBar1 = named(new QStatusBar(this), QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(true);
    setStatusBar(StatusBar1);
    const int widths[] = {kRolePanelWidth, 80, 200, 50};
    for (int i = 0; i < 4; ++i) {
        auto* panel = label(StatusBar1, QStringLiteral("StatusBar1_Panel%1").arg(i), QString());
        panel->setMinimumWidth(widths[i]);
        panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        panel->setContentsMargins(4, 0, 4, 0);
        StatusPanels[i] = panel;
        // The last panel alone has a stretch factor, so it takes the bar's spare width while the
        // first three stay near their minimum.
        StatusBar1->addWidget(panel, i == 3 ? 1 : 0);
    }
    // A permanent widget sits at the right end and is not covered by temporary messages. The slot
    // lookup is a function that reads m_session at each call, so the session must exist by the
    // time the panel asks.
    StatusBar1->addPermanentWidget(new CLinkLossPanel(
        liveReadings(), [this](int slot) { return m_session->slotHandle(slot); }, StatusBar1));
}

// The timers are only created here; none is started, and their ticks are not connected in this
// function.
void TfrmMain::buildTimers() {
    Timer_Alert = named(new QTimer(this), QStringLiteral("Timer_Alert"));
    // Timer_AlertTimer raises this to 1000 at the first tick, so a later alert gets the quick
    // first tick only if the interval is set to 10 again.
    Timer_Alert->setInterval(10);
    Timer_WaitID = named(new QTimer(this), QStringLiteral("Timer_WaitID"));
    Timer_WaitID->setInterval(100);
    Timer_Experiment = named(new QTimer(this), QStringLiteral("Timer_Experiment"));
    Timer_Experiment->setInterval(500);
}

// Made at the first file command, not with the window: a file dialog starts a model of its folder
// (a thread listing it, a file type looked up for each entry), which would cost the start-up more
// than the rest of the window together.
void TfrmMain::ensureFileDialogs() {
    // All five dialogs are made in one go, so the first one stands for the rest. File commands can
    // call this each time before they use a dialog.
    if (OpenDialog1)
        return;
    auto fileDialog = [this](const QString& name, QFileDialog::AcceptMode mode, const QStringList& filters,
                             const QString& suffix) {
        auto* dialog = named(new QFileDialog(this), name);
        dialog->setAcceptMode(mode);
        dialog->setNameFilters(filters);
        // Added when the user types a name without an extension: "run1" is saved as "run1.tzu".
        // The dialog for opening passes an empty suffix and adds nothing.
        dialog->setDefaultSuffix(suffix);
        dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                            : QFileDialog::AnyFile);
        // The save dialogs ask before overwriting (Qt's default unless DontConfirmOverwrite).
        return dialog;
    };
    OpenDialog1 = fileDialog(QStringLiteral("OpenDialog1"), QFileDialog::AcceptOpen,
                             {QStringLiteral("Data files (*.tzu)")}, QString());
    SaveDialog1 = fileDialog(QStringLiteral("SaveDialog1"), QFileDialog::AcceptSave,
                             {QStringLiteral("Data files (*.tzu)")}, QStringLiteral("tzu"));
    SaveDialog2 = fileDialog(QStringLiteral("SaveDialog2"), QFileDialog::AcceptSave,
                             {QStringLiteral("Text files (*.txt)")}, QStringLiteral("txt"));
    // PNG is listed first and so is the filter selected at the start, which the initial suffix
    // "png" has to match: the signal handled below comes when the user picks a filter, not before.
    m_savePictureDialog = fileDialog(
        QStringLiteral("SavePictureDialog"), QFileDialog::AcceptSave,
        {QStringLiteral("PNG (*.png)"), QStringLiteral("SVG (*.svg)"), QStringLiteral("PDF (*.pdf)")},
        QStringLiteral("png"));
    // The picture's suffix follows the filter chosen, so "chart" with "PDF (*.pdf)" becomes chart.pdf.
    connect(m_savePictureDialog, &QFileDialog::filterSelected, m_savePictureDialog,
            [dialog = m_savePictureDialog](const QString& filter) {
                // "SVG (*.svg)" has "svg)" after the "*.", and chopping one character leaves
                // "svg". This holds for filters with a single pattern at the end; two patterns
                // would leave the second one inside the suffix.
                dialog->setDefaultSuffix(filter.section(QLatin1String("*."), 1).chopped(1));
            });
    m_saveCsvDialog = fileDialog(QStringLiteral("SaveCsvDialog"), QFileDialog::AcceptSave,
                                 {QStringLiteral("CSV files (*.csv)")}, QStringLiteral("csv"));
    // Runs once, as later calls return at the top, so a folder the user moves to afterwards is not
    // reset here.
    for (QFileDialog* dialog : {OpenDialog1, SaveDialog1, SaveDialog2, m_savePictureDialog, m_saveCsvDialog})
        dialog->setDirectory(ProgramDir);
}
