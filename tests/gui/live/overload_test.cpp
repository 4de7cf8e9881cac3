// The overload shown without colour: the banner over the torque and the rated limit on the chart.
#include <cmath>

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QRadioButton>

#include "gui/indicators/overloadbanner.h"
#include "gui/sensors/soundalert.h"
#include "livefixture.h"
#include "support/control.h"

namespace {

// Counts the banner's showings and hidings.
class VisibilityCounter final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show)
            ++shown;
        else if (event->type() == QEvent::Hide)
            ++hidden;
        return false;
    }
    int shown = 0;
    int hidden = 0;
};

} // namespace

TEST_F(LiveTest, TheOverloadBannerShowsWhileTheTorqueIsAboveTheRatedValue) {
    // Raw 4000 (2085 N·m, above 2000) for half a second, then raw -2000 for half a second.
    startMeasuring({"--waveform", "square", "--amplitude", "3000", "--offset", "1000", "--frequency", "1"});
    COverloadBanner* banner = Control<COverloadBanner>(*window, "title_Overload");
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->objectName(), QStringLiteral("title_Overload"));
    EXPECT_EQ(banner->text(), QStringLiteral("ПЕРЕГРУЗКА"));

    ASSERT_TRUE(waitFor([&] { return banner->isVisible(); }));
    EXPECT_TRUE(window->SoundAlert->isSlotActive(0));
    EXPECT_EQ(Control<QLabel>(*window, "LabelMoment1")->palette().color(QPalette::WindowText),
              QColor(Qt::red));
    // Over the torque's caption, inside the indicator.
    const QWidget* caption = window->findChild<QWidget*>(QStringLiteral("Title_Moment_Row"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(banner->geometry(), caption->geometry());
    EXPECT_EQ(banner->parentWidget(), caption->parentWidget());

    ASSERT_TRUE(waitFor([&] { return !banner->isVisible(); }));
    EXPECT_NE(Control<QLabel>(*window, "LabelMoment1")->palette().color(QPalette::WindowText),
              QColor(Qt::red));

    // A stop in the middle of an overload takes the banner away with the readings.
    ASSERT_TRUE(waitFor([&] { return banner->isVisible(); }));
    window->StopMeasurement(false);
    EXPECT_FALSE(banner->isVisible());

    // Shown and hidden once per change of state, not with every reading.
    ASSERT_NE(window->session().slotSensor(0), nullptr);
    VisibilityCounter counter;
    banner->installEventFilter(&counter);
    for (const float torque : {2100.0f, 2100.0f, 2150.0f, 100.0f, -100.0f, 1999.0f, -2001.0f, -2200.0f}) {
        window->ShowTorque(0, torque);
        EXPECT_EQ(banner->isVisible(), std::abs(torque) > 2000.0f) << torque;
    }
    EXPECT_EQ(counter.shown, 2);
    EXPECT_EQ(counter.hidden, 1);
    banner->removeEventFilter(&counter);
}

TEST_F(LiveTest, TheRatedValueIsMarkedOnTheTorqueChartAtBothSigns) {
    startMeasuring();
    ASSERT_TRUE(waitForPoints(0, 2));
    window->chart()->replot();
    const auto lines = [&] {
        std::vector<QCPItemStraightLine*> found;
        for (const char* name : {"RatedLineUpper", "RatedLineLower"})
            for (int i = 0; i < window->chart()->itemCount(); ++i)
                if (window->chart()->item(i)->objectName() == QLatin1String(name))
                    found.push_back(qobject_cast<QCPItemStraightLine*>(window->chart()->item(i)));
        return found;
    };
    const std::vector<QCPItemStraightLine*> rated = lines();
    ASSERT_EQ(rated.size(), 2u);
    const double expected[] = {2000.0, -2000.0}; // Q63-2K
    for (std::size_t i = 0; i < 2; ++i) {
        ASSERT_NE(rated[i], nullptr);
        EXPECT_TRUE(rated[i]->visible());
        EXPECT_EQ(rated[i]->pen().style(), Qt::DashLine);
        EXPECT_DOUBLE_EQ(rated[i]->point1->coords().y(), expected[i]);
        EXPECT_DOUBLE_EQ(rated[i]->point2->coords().y(), expected[i]);
        // Horizontal on the torque axis.
        EXPECT_NE(rated[i]->point1->coords().x(), rated[i]->point2->coords().x());
        EXPECT_EQ(rated[i]->point1->valueAxis(), window->chart()->yAxis);
    }

    // Torque only: the speed view has no rated torque to show.
    QTest::mouseClick(Control<QRadioButton>(*window, "RB_VisibleFreq"), Qt::LeftButton);
    window->chart()->replot();
    EXPECT_FALSE(rated[0]->visible());
    EXPECT_FALSE(rated[1]->visible());
    QTest::mouseClick(Control<QRadioButton>(*window, "RB_VisibleMoment"), Qt::LeftButton);
    window->chart()->replot();
    EXPECT_TRUE(rated[0]->visible());
}
