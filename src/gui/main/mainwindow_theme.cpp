// Painting the main window with a colour theme, and the window's stay-on-top choice.
#include "gui/main/mainwindow.h"
#include "core/session/measurementsession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFrame>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolBar>

#include "core/theme/colortheme.h"
#include "core/theme/currentcolors.h"
#include "gui/chart/chartsetup.h"
#include "gui/sensors/controlindic.h"
#include "qcustomplot.h"

namespace {

QColor toColor(WinColor colour) {
    return QColor::fromRgb(WinColorToRgb(colour));
}

// The window's panels carry style sheets of their own, which would win over a palette; the theme's
// rules go into a marked block at the end of the sheet, replaced at every theme change.
void setThemeRules(QWidget* widget, const QString& rules) {
    if (!widget)
        return;
    static const QString begin = QStringLiteral("/*theme*/");
    static const QString end = QStringLiteral("/*end theme*/");
    QString sheet = widget->styleSheet();
    if (const qsizetype from = sheet.indexOf(begin); from >= 0) {
        const qsizetype to = sheet.indexOf(end, from);
        sheet.remove(from, (to >= 0 ? to + end.size() : sheet.size()) - from);
    }
    widget->setStyleSheet(sheet + begin + rules + end);
}

void setBackground(QWidget* widget, const QColor& colour) {
    if (!widget)
        return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void setEditColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Button, colour);
    widget->setPalette(palette);
}

void colourAxis(QCPAxis* axis, const SColorTheme& theme) {
    QPen grid = axis->grid()->pen();
    grid.setColor(toColor(theme.AxisGrid));
    axis->grid()->setPen(grid);
    for (auto [get, set] : {std::pair{&QCPAxis::basePen, &QCPAxis::setBasePen},
                            std::pair{&QCPAxis::tickPen, &QCPAxis::setTickPen},
                            std::pair{&QCPAxis::subTickPen, &QCPAxis::setSubTickPen}}) {
        QPen pen = (axis->*get)();
        pen.setColor(toColor(theme.AxisLine));
        (axis->*set)(pen);
    }
    axis->setTickLabelColor(toColor(theme.AxisValues));
    axis->setLabelColor(toColor(theme.AxisTitle));
}

} // namespace

void TfrmMain::ApplyTheme(const SColorTheme& theme) {
    // 1. Panels and tool bars.
    const QColor main = toColor(theme.MainColor);
    setThemeRules(Panel_Backgr, QStringLiteral("QFrame#Panel_Backgr { background: %1; }").arg(main.name()));
    setThemeRules(ControlBar2, QStringLiteral("QToolBar#ControlBar2 { background: %1; }").arg(main.name()));
    for (QDockWidget* panel : {tb_ScalePanel, tb_ControlPanel, tb_RecordPanel})
        setBackground(panel->widget(), main);

    // 2. Edit boxes.
    const QColor edit = toColor(theme.EditColor);
    for (QWidget* box : {static_cast<QWidget*>(ComboBoxPeriodMoment), static_cast<QWidget*>(CSpinEditTime),
                         static_cast<QWidget*>(LB_Filter)})
        setEditColour(box, edit);

    // 3. and 5. Indicator background and captions: the indicator face's sheet names its labels.
    QFrame* face = Panel_Indicator->findChild<QFrame*>(QStringLiteral("IndicatorFace"));
    const QString captions[] = {
        QStringLiteral("QLabel#Title_Moment"),          QStringLiteral("QLabel#Title_Temp"),
        QStringLiteral("QLabel#LabelMomentAmount"),     QStringLiteral("QLabel#title_SpeedUnit"),
        QStringLiteral("QLabel#Title_Power"),           QStringLiteral("QLabel#LabelPowerAmount"),
        QStringLiteral("QLabel#title_Temperature"),     QStringLiteral("QRadioButton#RB_VisibleMoment"),
        QStringLiteral("QRadioButton#RB_VisibleFreq"),  QStringLiteral("QRadioButton#RB_VisiblePower"),
        QStringLiteral("QCheckBox#CB_IncreaseCapacity")};
    QStringList selectors;
    for (const QString& caption : captions)
        selectors << QStringLiteral("QFrame#IndicatorFace ") + caption;
    setThemeRules(face, QStringLiteral("QFrame#IndicatorFace { background: %1; } %2 { color: %3; }")
                            .arg(toColor(theme.IndicatorBackground).name(),
                                 selectors.join(QStringLiteral(", ")), toColor(theme.CaptionText).name()));

    // 4. Lit and unlit digits of every indicator.
    for (CControlIndicUpg* indicator : SlotIndicators) {
        if (!indicator)
            continue;
        indicator->SetDigitColour(toColor(theme.LitDigit));
        indicator->SetShadowColour(toColor(theme.UnlitDigit));
    }

    // 6. and 7. Chart backgrounds and the left, bottom and right axes.
    Chart1->setBackground(QBrush(toColor(theme.ChartOuterBackground)));
    Chart1->axisRect()->setBackground(QBrush(toColor(theme.ChartInnerBackground)));
    for (QCPAxis* axis : {Chart1->yAxis, Chart1->xAxis, Chart1->yAxis2})
        colourAxis(axis, theme);
    // The grid switch sits on the chart; it reads like the axis values so it stays legible.
    setThemeRules(CB_Grid,
                  QStringLiteral("QCheckBox#CB_Grid { color: %1; }").arg(toColor(theme.AxisValues).name()));

    // 8. and 9. Series 0 to 3 take the four graph colours; then the torque, power and speed of the
    // first slot, with every point already plotted, the first three.
    const WinColor graphs[] = {theme.FirstGraph, theme.SecondGraph, theme.ThirdGraph, theme.FourthGraph};
    for (int series = 0; series < 4; ++series)
        SetSeriesColour(Chart1, series, WinColorToRgb(graphs[series]));
    SetSeriesColour(Chart1, 0, WinColorToRgb(theme.FirstGraph));
    SetSeriesColour(Chart1, 4, WinColorToRgb(theme.SecondGraph));
    SetSeriesColour(Chart1, 8, WinColorToRgb(theme.ThirdGraph));
    Chart1->replot(QCustomPlot::rpQueuedReplot);

    // 10. The colours in force.
    SCurrentColors& colours = CurrentColors();
    colours.FirstGraph = WinColorToRgb(theme.FirstGraph);
    colours.SecondGraph = WinColorToRgb(theme.SecondGraph);
    colours.ThirdGraph = WinColorToRgb(theme.ThirdGraph);
    colours.FourthGraph = WinColorToRgb(theme.FourthGraph);
    colours.Alarm = WinColorToRgb(theme.Alarm);
    colours.LitDigit = WinColorToRgb(theme.LitDigit);
    colours.UnlitDigit = WinColorToRgb(theme.UnlitDigit);

    // 11. The indicators show the new colours at once.
    SetIndicatorsIdle();
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (!m_session->slotSensor(slot))
            continue;
        SetIndicatorActive(slot);
        if (slot == 0)
            setBackground(Title_S0, toColor(theme.FirstGraph));
    }
}

void TfrmMain::SetStayOnTop(bool on) {
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on)
        return;
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (shown)
        show(); // changing the flags hides the window
}
