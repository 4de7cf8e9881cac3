// The compact slot panels and the derived-channel indicator of a bench with several sensors, fed
// through the published reading as the live view feeds them.
#include "gui/indicators/derivedindicator.h"
#include "gui/indicators/slotindicatorgrid.h"
#include "gui/indicators/slotindicatorpanel.h"

#include <QLabel>
#include <QTest>

#include "core/language/language.h"
#include "core/session/livereadings.h"
#include "core/sensors/sensorinfo.h"
#include "gui/indicators/overloadbanner.h"
#include "support/temphome.h"

namespace {

// Feeds readings of an input and an output sensor into the slot panels and checks the texts,
// alarms and layout that result. Readings travel as a signal that the grid follows; each goes to
// the panel of its slot, and the pair of slots also feeds the efficiency and speed ratio. Every
// signal carries the rated value of the sensor concerned, which sets the torque unit and the
// overload limit. Labels are found by object name, so renaming a widget breaks these tests.
SSensorInfo Sensor(std::int32_t id, float rated, std::int32_t maxSpeed) {
    SSensorInfo sensor;
    sensor.SensorID = id;
    sensor.RatedValue = rated;
    sensor.MaxSpeed = maxSpeed;
    sensor.UnitScale = 1;
    return sensor;
}

// Torque is in N·m, speed in rpm and power in watts; the panels do the scaling. The time is fixed,
// as no test here depends on it.
SLiveReading Reading(int slot, float torque, float speed, float power) {
    SLiveReading reading;
    reading.slot = slot;
    reading.time = 1.0;
    reading.torque = torque;
    reading.speed = speed;
    reading.power = power;
    return reading;
}

// A label that does not exist gives "<missing>", so it cannot be mistaken for one that is blank.
// The search goes through all descendants, which lets a test pass the whole grid.
QString Text(const QWidget* parent, const char* name) {
    const QLabel* label = parent->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<missing>");
}

class SlotIndicatorsTest : public ::testing::Test {
protected:
    SlotIndicatorsTest() {
        grid.resize(420, 700);
        // Following the readings comes before any test emits one; a signal sent earlier would be
        // lost.
        grid.Follow(&readings);
        grid.Panel(0)->SetSlotTitle(QStringLiteral("Вход"));
        grid.Panel(1)->SetSlotTitle(QStringLiteral("Выход"));
        // The panels get the addresses of the fixture's sensors. These and the readings are
        // declared before the grid, so they are destroyed after it.
        grid.Panel(0)->SetSensor(&input);
        grid.Panel(1)->SetSensor(&output);
        // Slot 0 drives and slot 1 is driven. The input sensor comes along because its rated power
        // sets the limit below which the efficiency stays blank.
        grid.SetPair(SSlotPair{0, 1}, &input);
    }

    CSlotIndicatorPanel* panel(int slot) const { return grid.Panel(slot); }

    CTempHome home{QLocale(QLocale::English, QLocale::UnitedStates)};
    // 2500 N·m at 3000 rpm: a rated power of 785 kW, the efficiency blank below 7.85 kW.
    SSensorInfo input = Sensor(1001, 2500.0f, 3000);
    SSensorInfo output = Sensor(2002, 10000.0f, 1000);
    CLiveReadings readings;
    CSlotIndicatorGrid grid{2};
};

} // namespace

TEST_F(SlotIndicatorsTest, EachPanelShowsItsOwnSlotOnly) {
    // Only slot 1 gets a reading, so the blank labels of panel 0 below show that nothing leaks
    // across.
    emit readings.readingShown(Reading(1, 350.0f, 1200.0f, 44000.0f), output.RatedValue);

    // The output sensor's 10000 N·m put its torque in kN·m with two decimals, as the large panel would.
    EXPECT_EQ(Text(panel(1), "LabelMoment"), QStringLiteral("0.35"));
    EXPECT_EQ(Text(panel(1), "LabelFreq"), QStringLiteral("1200"));
    // 44000 W shown in kW.
    EXPECT_EQ(Text(panel(1), "LabelPower"), QStringLiteral("44.00"));
    EXPECT_EQ(Text(panel(1), "LabelPowerAmount"), QStringLiteral("кВт"));
    EXPECT_EQ(Text(panel(0), "LabelMoment"), QString());
    EXPECT_EQ(Text(panel(0), "LabelFreq"), QString());

    EXPECT_EQ(Text(panel(0), "Title_S"), QStringLiteral("1001"));
    EXPECT_EQ(Text(panel(1), "Title_S"), QStringLiteral("2002"));
    EXPECT_EQ(Text(panel(0), "title_Slot"), QStringLiteral("Вход"));
    // Object names count from 1 while slots count from 0.
    EXPECT_EQ(grid.findChild<CSlotIndicatorPanel*>(QStringLiteral("SlotPanel_2")), panel(1));
}

TEST_F(SlotIndicatorsTest, OverloadIsEachSlotsOwn) {
    // A child of a hidden widget is never visible, so without this the banner checks could not
    // succeed.
    grid.show();
    // Above the input sensor's 2500 N·m; the output's 5000 N·m is within its 10000.
    emit readings.readingShown(Reading(0, 2600.0f, 1000.0f, 1000.0f), input.RatedValue);
    emit readings.readingShown(Reading(1, 5000.0f, 300.0f, 1000.0f), output.RatedValue);

    EXPECT_TRUE(panel(0)->IsOverload());
    EXPECT_FALSE(panel(1)->IsOverload());
    const auto* banner0 = panel(0)->findChild<COverloadBanner*>(QStringLiteral("title_Overload"));
    const auto* banner1 = panel(1)->findChild<COverloadBanner*>(QStringLiteral("title_Overload"));
    ASSERT_NE(banner0, nullptr);
    ASSERT_NE(banner1, nullptr);
    EXPECT_TRUE(banner0->isVisible());
    EXPECT_FALSE(banner1->isVisible());
    const QLabel* torque0 = panel(0)->findChild<QLabel*>(QStringLiteral("LabelMoment"));
    const QLabel* torque1 = panel(1)->findChild<QLabel*>(QStringLiteral("LabelMoment"));
    // The torque figure itself turns red along with the banner, and only in the overloaded slot.
    EXPECT_EQ(torque0->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_NE(torque1->palette().color(QPalette::WindowText), QColor(Qt::red));

    // Exactly the rated value is no overload: the alarm goes with the next reading.
    emit readings.readingShown(Reading(0, 2500.0f, 1000.0f, 1000.0f), input.RatedValue);
    EXPECT_FALSE(panel(0)->IsOverload());
    EXPECT_FALSE(banner0->isVisible());
}

TEST_F(SlotIndicatorsTest, LostLinkMarksItsSlotAlone) {
    // Needed for the visibility checks, as a hidden grid would hide both labels.
    grid.show();
    panel(1)->ShowLinkLost(true);
    EXPECT_TRUE(panel(1)->findChild<QLabel*>(QStringLiteral("Error"))->isVisible());
    EXPECT_FALSE(panel(0)->findChild<QLabel*>(QStringLiteral("Error"))->isVisible());
}

TEST_F(SlotIndicatorsTest, DerivedChannelsAreBlankWhereTheyMeanNothing) {
    // Efficiency is output power over input power, 94000 / 100000 = 94.0 %, and the ratio is input
    // speed over output speed, 1050 / 300 = 3.500. The two are blanked separately: 5000 W is under
    // the limit of 7850 W and hides only the efficiency, while an output at 0.5 rpm hides only the
    // ratio, which would otherwise read 2100.
    const CDerivedIndicator* derived = grid.Derived();
    struct Case {
        const char* what;
        float inPower, inSpeed, outPower, outSpeed;
        QString efficiency, speedRatio;
    } cases[] = {
        {"a running gearbox", 100000.0f, 1050.0f, 94000.0f, 300.0f, QStringLiteral("94.0"),
         QStringLiteral("3.500")},
        {"input power below 1 % of the rated power", 5000.0f, 1050.0f, 4700.0f, 300.0f, QString(),
         QStringLiteral("3.500")},
        {"no input power at all", 0.0f, 0.0f, 0.0f, 0.0f, QString(), QString()},
        {"output standing", 100000.0f, 1050.0f, 94000.0f, 0.5f, QStringLiteral("94.0"), QString()},
    };
    // The cases share one grid, so a blank expected after a shown value also proves that the old
    // text is cleared. The labels are read after both sides have been renewed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        emit readings.readingShown(Reading(0, 900.0f, c.inSpeed, c.inPower), input.RatedValue);
        emit readings.readingShown(Reading(1, 3000.0f, c.outSpeed, c.outPower), output.RatedValue);
        EXPECT_EQ(Text(derived, "LabelEfficiency"), c.efficiency);
        EXPECT_EQ(Text(derived, "LabelSpeedRatio"), c.speedRatio);
        // The value behind the label must be absent when the label is blank, not merely left
        // undrawn.
        EXPECT_EQ(derived->Values().efficiency.has_value(), !c.efficiency.isEmpty());
    }
}

TEST_F(SlotIndicatorsTest, DerivedChannelsWaitForBothSidesOfThePair) {
    const CDerivedIndicator* derived = grid.Derived();
    emit readings.readingShown(Reading(0, 900.0f, 1050.0f, 100000.0f), input.RatedValue);
    // One side alone gives no efficiency, and no zero in its place either.
    EXPECT_EQ(Text(derived, "LabelEfficiency"), QString());
    // A slot outside the pair changes nothing.
    SLiveReading other = Reading(2, 1.0f, 1.0f, 1.0f);
    // Slot 2 has no panel in this grid of two and is not in the pair, so it must not pass for the
    // missing output.
    emit readings.readingShown(other, 100.0f);
    EXPECT_EQ(Text(derived, "LabelEfficiency"), QString());
    emit readings.readingShown(Reading(1, 3000.0f, 300.0f, 94000.0f), output.RatedValue);
    EXPECT_EQ(Text(derived, "LabelEfficiency"), QStringLiteral("94.0"));
}

TEST_F(SlotIndicatorsTest, PanelsStandSideBySideOnlyWhenWideEnough) {
    CSlotIndicatorGrid four(4);
    struct Case {
        int count, width;
        // The limit is 200 pixels a panel: 400 for two, 800 for four, with the limit itself
        // counted as wide enough.
        bool sideBySide;
    } cases[] = {{2, 399, false}, {2, 400, true}, {4, 799, false}, {4, 800, true}};
    for (const Case& c : cases)
        EXPECT_EQ(CSlotIndicatorGrid::SideBySideAt(c.width, c.count), c.sideBySide)
            << c.count << " " << c.width;

    four.resize(300, 900);
    four.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&four));
    // The layout follows the resize through the event loop, so the condition is polled for up to
    // 30 seconds rather than checked once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !four.SideBySide() && four.Panel(1)->y() > four.Panel(0)->y(); },
                                30000));
    EXPECT_EQ(four.Panel(3)->x(), four.Panel(0)->x());

    four.resize(1000, 500);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Panel 1 may begin exactly where panel 0 ends: with panel 0 at x = 0 and 250 wide, a
            // start at 250 passes and one at 249 does not.
            return four.SideBySide() && four.Panel(1)->x() > four.Panel(0)->x() + four.Panel(0)->width() - 1;
        },
        30000));
    // The last panel is level with the first, so all four stand in one row and not in two.
    EXPECT_EQ(four.Panel(3)->y(), four.Panel(0)->y());
    // The derived channels lie under the panels.
    EXPECT_GT(four.Derived()->y(), four.Panel(0)->y());
}

// The several-sensor panels speak the interface language, as the large panel does.
TEST_F(SlotIndicatorsTest, TheCaptionsFollowTheInterfaceLanguage) {
    // The file must be in place before the language is applied. The panels are already built, so
    // this checks that existing captions are replaced.
    home.copyShipped(QStringLiteral("eng.lng"));
    ApplyLanguage(0);
    EXPECT_EQ(Text(panel(0), "Title_Moment"), QStringLiteral("Torque,"));
    EXPECT_EQ(Text(panel(1), "title_Temperature"), QStringLiteral("Temperature, "));
    // Searched from the grid, because these captions belong to the derived channels and not to a
    // slot panel.
    EXPECT_EQ(Text(&grid, "title_Efficiency"), QStringLiteral("Efficiency, %"));
    EXPECT_EQ(Text(&grid, "title_SpeedRatio"), QStringLiteral("Speed ratio i"));
    // This fixture has no TearDown to restore the language, so the test does it. The checks above
    // use EXPECT, which lets it reach this line even when one fails.
    ResetActiveLanguage();
}
