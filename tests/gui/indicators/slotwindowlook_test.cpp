// The widgets of a two-sensor bench together as the window shows them: two slot panels with the
// derived channels beside a chart of two slots. The picture goes to MOMENTRIX_GRAB_DIR when that is
// set (run under a real X server at 100 % and at QT_SCALE_FACTOR=2 to look at it).
#include <QDir>

#include <cmath>
#include <QHBoxLayout>
#include <QLabel>
#include <QTest>

#include <qcustomplot.h>

#include "core/chart/chartseries.h"
#include "core/session/livereadings.h"
#include "core/theme/currentcolors.h"
#include "gui/chart/chartsetup.h"
#include "gui/chart/controlchart.h"
#include "gui/chart/slotlegend.h"
#include "gui/indicators/derivedindicator.h"
#include "gui/indicators/slotindicatorgrid.h"
#include "gui/indicators/slotindicatorpanel.h"
#include "support/temphome.h"

// Feeds the chart and the slot panels along two separate paths. AppendReading puts 201 computed
// readings per slot on the chart, while the panels get just the last one through the readingShown
// signal of the CLiveReadings that the grid follows. The sensors, the pair and the Follow call are
// therefore in place before the loop. Afterwards the window is shown, the legend and the
// efficiency text are checked, and the whole window is grabbed as one picture.
TEST(SlotWindowLook, TwoSlotsBesideTheirChart) {
    CTempHome home;
    QWidget window;
    window.resize(1100, 620);
    auto* layout = new QHBoxLayout(&window);
    auto* grid = new CSlotIndicatorGrid(2, &window);
    grid->setFixedWidth(440);
    layout->addWidget(grid);
    auto* chart = new QCustomPlot(&window);
    chart->setBackground(QBrush(Qt::black));
    chart->axisRect()->setBackground(QBrush(Qt::black));
    for (QCPAxis* axis : {chart->xAxis, chart->yAxis}) {
        axis->setBasePen(QPen(QColor(200, 200, 200)));
        axis->setTickLabelColor(QColor(200, 200, 200));
        axis->setLabelColor(QColor(235, 235, 235));
    }
    SetupChartSeries(chart);
    layout->addWidget(chart, 1);
    CControlChart control(chart);
    control.Reset();
    CSlotLegend legend(chart, [](int slot) {
        return slot == 0 ? QStringLiteral("Двигатель") : QStringLiteral("Редуктор, выход");
    });

    SSensorInfo input;
    input.SensorID = 1001;
    input.RatedValue = 500;
    input.MaxSpeed = 3000;
    input.UnitScale = 1;
    // A copy, so both sensors share speed limit and unit scale; only the ID and the rated value
    // differ.
    SSensorInfo output = input;
    output.SensorID = 2002;
    output.RatedValue = 2000;
    grid->Panel(0)->SetSlotTitle(QStringLiteral("Двигатель"));
    grid->Panel(1)->SetSlotTitle(QStringLiteral("Редуктор, выход"));
    grid->Panel(0)->SetSensor(&input);
    grid->Panel(1)->SetSensor(&output);
    grid->SetPair(SSlotPair{0, 1}, &input);
    CLiveReadings readings;
    grid->Follow(&readings);

    for (int k = 0; k <= 200; ++k) {
        const double t = 0.1 * k;
        const double speedIn = 1050 + 30 * std::sin(t);
        const double torqueIn = 120 + 10 * std::sin(0.7 * t);
        // Power is torque times 2πn/60: at k = 0, 120 × 1050 × 2π/60 is about 13195.
        const double powerIn = torqueIn * speedIn * 2 * M_PI / 60;
        const double speedOut = speedIn / 3.5;
        // A reduction of 3.5 with 6 % loss: at k = 0 the speed falls from 1050 to 300 and the
        // torque rises from 120 to 394.8, so the power ratio is 0.94.
        const double torqueOut = torqueIn * 3.5 * 0.94;
        const double powerOut = powerIn * 0.94;
        AppendReading(chart, 0, t, torqueIn, powerIn, speedIn);
        AppendReading(chart, 1, t, torqueOut, powerOut, speedOut);
        if (k == 200) {
            SLiveReading in{0, t, 0, float(speedIn), 31.5f, float(torqueIn), float(powerIn)};
            SLiveReading out{1, t, 0, float(speedOut), -50.0f, float(torqueOut), float(powerOut)};
            emit readings.readingShown(in, input.RatedValue);
            emit readings.readingShown(out, output.RatedValue);
        }
    }
    ColourSeriesOfSlot(chart, 0, CurrentColors());
    ColourSeriesOfSlot(chart, 1, CurrentColors());
    // Fixed ranges fit the data: time ends at 20, and the output torque stays below 130 × 3.5 ×
    // 0.94 = 427.7.
    chart->yAxis->setRange(-50, 500);
    chart->xAxis->setRange(0, 22);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    chart->replot(QCustomPlot::rpImmediateRefresh);
    // The legend need not be visible right after the replot, so it is waited for, up to 30 s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return chart->legend->visible(); }, 30000));
    EXPECT_FALSE(grid->Derived()->findChild<QLabel*>(QStringLiteral("LabelEfficiency"))->text().isEmpty());

    const QImage picture = window.grab().toImage();
    EXPECT_FALSE(picture.isNull());
    if (const QString dir = qEnvironmentVariable("MOMENTRIX_GRAB_DIR"); !dir.isEmpty()) {
        const QString name = QStringLiteral("twoslots@%1.png").arg(window.devicePixelRatioF());
        EXPECT_TRUE(picture.save(QDir(dir).filePath(name)));
    }
}
