/*
 * Checks how a torque or power reading becomes label text, colour and alert state. Each test
 * passes values to ShowTorqueReading or ShowPowerReading and reads back the labels attached to the
 * indicator, the palette colour or the alert. These live in the fixture, so calls within one test
 * build on the state the calls before them left.
 */
#include "gui/sensors/readingdisplay.h"

#include "core/display/displayrules.h"
#include "gui/sensors/controlindic.h"
#include "gui/sensors/soundalert.h"
#include "support/temphome.h"

#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <cmath>

namespace {

class ReadingDisplayTest : public ::testing::Test {
protected:
    ReadingDisplayTest() {
        torque = new QLabel(QStringLiteral("0000000"), &window);
        power = new QLabel(QStringLiteral("0000000"), &window);
        indicator.AttachLabel(IndicValue::Torque, torque, true);
        indicator.AttachLabel(IndicValue::Power, power, true);
    }

    QColor torqueColour() const { return torque->palette().color(QPalette::WindowText); }

    CTempHome home;
    QWidget window;
    QLabel* torque;
    QLabel* power;
    CControlIndicUpg indicator;
    // Declared before the alert, which is built with its address and is destroyed first.
    QTimer timer;
    TSoundAlert alert{&timer};
};

} // namespace

TEST_F(ReadingDisplayTest, OverloadTurnsSlotZeroRedAndStartsTheAlert) {
    const QColor lit(0, 255, 0);
    const float rated = 2500.0f;
    // A reading equal to the rated value is not yet an overload.
    EXPECT_FALSE(ShowTorqueReading(indicator, &alert, 0, rated, rated, 0, lit));
    EXPECT_EQ(torqueColour(), lit);
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(torque->text(), QStringLiteral("2500"));

    // One float step beyond -2500 is enough, so the limit is strict and applies to the magnitude;
    // with 0 decimals the text still rounds to -2500.
    EXPECT_TRUE(ShowTorqueReading(indicator, &alert, 0, std::nextafter(-rated, -3000.0f), rated, 0, lit));
    EXPECT_EQ(torqueColour(), QColor(Qt::red));
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(torque->text(), QStringLiteral("-2500"));

    EXPECT_FALSE(ShowTorqueReading(indicator, &alert, 0, 100.0f, rated, 0, lit));
    EXPECT_EQ(torqueColour(), lit);
    EXPECT_FALSE(timer.isActive());
}

TEST_F(ReadingDisplayTest, OtherSlotsSoundButLeaveSlotZerosColour) {
    const QColor lit(0, 255, 0);
    indicator.SetTorqueColour(lit);
    // An indicator without labels must be accepted too; 30 against a rated 20 still sounds.
    CControlIndicUpg unattached;
    EXPECT_TRUE(ShowTorqueReading(unattached, &alert, 1, 30.0f, 20.0f, 2, lit));
    EXPECT_EQ(alert.activeCount(), 1);
    EXPECT_EQ(torqueColour(), lit);
}

TEST_F(ReadingDisplayTest, TorqueIsScaledToItsPrefix) {
    const QColor lit(0, 255, 0);
    ShowTorqueReading(indicator, nullptr, 0, 1.25f, 8.0f, display::TorqueDecimals(8.0f), lit);
    EXPECT_EQ(torque->text(), QStringLiteral("1250"));
    ShowTorqueReading(indicator, nullptr, 0, 12500.0f, 30000.0f, display::TorqueDecimals(30000.0f), lit);
    EXPECT_EQ(torque->text(), QStringLiteral("12,50"));
    // 12,50 fills five of the seven places, so the shadow keeps two zeros and blanks the rest.
    EXPECT_EQ(indicator.shadow(IndicValue::Torque)->text(), QStringLiteral("00     "));
}

TEST_F(ReadingDisplayTest, PowerWithItsUnit) {
    EXPECT_EQ(ShowPowerReading(indicator, 0.005f, 1), QStringLiteral("мкВт"));
    EXPECT_EQ(power->text(), QStringLiteral("5000"));
    // With 0 as the last argument the digits read zero, but the unit is still the one chosen for
    // 0.005.
    EXPECT_EQ(ShowPowerReading(indicator, 0.005f, 0), QStringLiteral("мкВт"));
    EXPECT_EQ(power->text(), QStringLiteral("0,0000"));
    // The sign is dropped, and decimals give way as the value grows: 20,00 but 1047.
    EXPECT_EQ(ShowPowerReading(indicator, -20.0f, 1), QStringLiteral("Вт"));
    EXPECT_EQ(power->text(), QStringLiteral("20,00"));
    EXPECT_EQ(ShowPowerReading(indicator, 1047.1975f, 1), QStringLiteral("Вт"));
    EXPECT_EQ(power->text(), QStringLiteral("1047"));
}
