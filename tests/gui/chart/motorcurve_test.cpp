// The torque (or power) against speed window: the experiment's points, paired by time, followed as
// the chart's series change.
#include <memory>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

#include "core/chart/chartseries.h"
#include "gui/chart/chartgraph.h"
#include "gui/chart/chartsetup.h"
#include "gui/main/mainwindow.h"
#include "gui/chart/motorcurvewindow.h"
#include "qcustomplot.h"
#include "support/temphome.h"
#include "support/control.h"

namespace {

// One reading of slot 0. When filled by points(), torque holds whatever value the curve shows,
// power included, and power stays 0.
struct Reading {
    double time;
    double torque;
    double power;
    double speed;
};

// Runs the curve inside the real main window, since the curve is opened by its menu and fed by its
// chart.
class MotorCurveTest : public CTempHomeTest {
protected:
    void SetUp() override {
        window = std::make_unique<TfrmMain>();
        window->show();
        QCoreApplication::processEvents();
    }

    // Passes the fields in the order AppendReading takes them: time, torque, power, speed.
    void add(const Reading& r) const {
        AppendReading(window->chart(), 0, r.time, r.torque, r.power, r.speed);
    }

    // Goes through the menu action as a user would. The result is null when the main window has no
    // curve window among its children, so callers assert on it before using it.
    CMotorCurveWindow* open() const {
        Control<QAction>(*window, "menu_MotorCurve")->trigger();
        QCoreApplication::processEvents();
        return window->findChild<CMotorCurveWindow*>();
    }

    // The curve's points as (time, speed, value).
    static std::vector<Reading> points(const CMotorCurveWindow& curve) {
        std::vector<Reading> out;
        // In the curve's data, t is the time, key the speed and value the torque or power.
        for (auto it = curve.curve()->data()->constBegin(); it != curve.curve()->data()->constEnd(); ++it)
            out.push_back(Reading{it->t, it->value, 0, it->key});
        return out;
    }

    std::unique_ptr<TfrmMain> window;
};

} // namespace

TEST_F(MotorCurveTest, TheMenuOpensTheCurveOfTheExperimentOnScreen) {
    const Reading readings[] = {
        {0.2, 10, 1.0, 100},  {0.4, 20, 4.2, 200},  {0.6, 30, 9.4, 300},
        {0.8, 35, 14.7, 400}, {1.0, 32, 16.8, 500},
    };
    for (const Reading& r : readings)
        add(r);
    window->chart()->replot();

    EXPECT_EQ(Control<QAction>(*window, "menu_MotorCurve")->text(),
              QStringLiteral("Момент от частоты вращения..."));
    CMotorCurveWindow* curve = open();
    ASSERT_NE(curve, nullptr);
    EXPECT_TRUE(curve->isVisible());
    EXPECT_FALSE(curve->isModal());
    EXPECT_EQ(curve->objectName(), QStringLiteral("frmMotorCurve"));
    const std::vector<Reading> shown = points(*curve);
    // Must be an ASSERT: the loop below indexes readings by the size of shown.
    ASSERT_EQ(shown.size(), std::size(readings));
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_DOUBLE_EQ(shown[i].time, readings[i].time);
        EXPECT_DOUBLE_EQ(shown[i].speed, readings[i].speed);
        EXPECT_DOUBLE_EQ(shown[i].torque, readings[i].torque);
    }
    // The axes hold every point.
    EXPECT_TRUE(curve->plot()->xAxis->range().contains(100));
    // 100 and 500 are the lowest and highest speeds of the table, and 35 is its highest torque,
    // reached at 400 rather than at the last point.
    EXPECT_TRUE(curve->plot()->xAxis->range().contains(500));
    EXPECT_TRUE(curve->plot()->yAxis->range().contains(35));
    EXPECT_EQ(curve->plot()->xAxis->label(), QStringLiteral("Частота вращения, об/мин"));
    EXPECT_EQ(curve->findChild<QLabel*>(QStringLiteral("LabelCurvePoints"))->text(),
              QStringLiteral("Показаний: 5"));

    // Power against speed, from the power series of the same readings.
    QTest::mouseClick(curve->findChild<QRadioButton*>(QStringLiteral("RB_CurvePower")), Qt::LeftButton);
    // From here on points() returns power in its torque field, which is why that field is compared
    // with readings[i].power.
    EXPECT_EQ(curve->quantity(), CMotorCurveWindow::Quantity::Power);
    const std::vector<Reading> power = points(*curve);
    ASSERT_EQ(power.size(), std::size(readings));
    for (std::size_t i = 0; i < power.size(); ++i)
        EXPECT_DOUBLE_EQ(power[i].torque, readings[i].power);
    // Nine characters cover the word and its comma; the unit after it is left open.
    EXPECT_EQ(curve->plot()->yAxis->label().left(9), QStringLiteral("Мощность,"));

    // A second click brings the same window back.
    curve->close();
    // Closing only hides the window. The same pointer and a single child prove that no second
    // window is created.
    EXPECT_EQ(open(), curve);
    EXPECT_EQ(window->findChildren<CMotorCurveWindow*>().size(), 1);
}

TEST_F(MotorCurveTest, NewReadingsAreAddedAndAReplacedExperimentIsReadAgain) {
    for (int i = 1; i <= 3; ++i)
        add({i * 0.5, i * 1.0, i * 2.0, i * 100.0});
    CMotorCurveWindow* curve = open();
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->PointCount(), 3);

    // The chart's replot after new readings brings them in.
    for (int i = 4; i <= 6; ++i)
        add({i * 0.5, i * 1.0, i * 2.0, i * 100.0});
    // The curve is updated by the chart's replot, which comes later than the readings, so the test
    // waits for the count and does not check it at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return curve->PointCount() == 6; }, 5000));
    EXPECT_DOUBLE_EQ(points(*curve).back().speed, 600.0);

    // A point that only one of the two series has (a file cut short) pairs with nothing.
    ChartGraph(window->chart(), Chart::SpeedSeries(0))->addPoint(3.25, 650.0);
    // The torque series now has seven points and the speed series eight. Pairing by position would
    // join the torque 7.0 to the speed 650; pairing by time skips 3.25 s and gives 700, with a
    // count of 7 and not 8.
    add({3.5, 7.0, 14.0, 700.0});
    ASSERT_TRUE(QTest::qWaitFor([&] { return curve->PointCount() == 7; }, 5000));
    EXPECT_DOUBLE_EQ(points(*curve).back().speed, 700.0);
    EXPECT_DOUBLE_EQ(points(*curve).back().torque, 7.0);

    // "Новый" empties the chart, and the curve with it; new readings start a new curve.
    Control<QAction>(*window, "menu_NewFile")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return curve->PointCount() == 0; }, 5000));
    // Uses the time of the first reading of the previous experiment again, so the torque of 42 and
    // not 1 shows that the points were read anew.
    add({0.5, 42.0, 1.0, 1234.0});
    ASSERT_TRUE(QTest::qWaitFor([&] { return curve->PointCount() == 1; }, 5000));
    EXPECT_DOUBLE_EQ(points(*curve).front().torque, 42.0);
}

TEST_F(MotorCurveTest, AHiddenWindowCatchesUpWhenShownAgain) {
    add({0.5, 1.0, 2.0, 100.0});
    CMotorCurveWindow* curve = open();
    ASSERT_NE(curve, nullptr);
    curve->hide();
    for (int i = 2; i <= 4; ++i)
        add({i * 0.5, i * 1.0, i * 2.0, i * 100.0});
    // Even a replot of the chart must not reach the hidden curve, so the count stays at the one
    // point read on opening.
    window->chart()->replot();
    EXPECT_EQ(curve->PointCount(), 1); // nothing done while hidden
    curve->show();
    // Checked without waiting: the three missed readings must be in by the time show() returns.
    EXPECT_EQ(curve->PointCount(), 4);
}
