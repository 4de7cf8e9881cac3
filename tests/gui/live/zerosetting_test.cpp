// A zero set during a live measurement: the running measurement converts with the new zero at once.
#include <QLabel>
#include <QPushButton>

#include "core/sensors/sensorfilename.h"
#include "core/sensors/sensorparams.h"
#include "gui/sensors/calibrzerowindow.h"
#include "gui/sensors/sensorslots.h"
#include "livefixture.h"

namespace {

// Sets a sensor's zero in the calibration window while the simulator is measuring, and checks that
// the correction reaches the running session, the sensor file, the window's own display and the
// chart. The sensor file is written before the start, so the constant raw value gives a known
// torque. The calibration window works on the main window's sensor slots and is therefore
// destroyed before the base fixture is torn down.
class ZeroSettingLiveTest : public LiveTest {
protected:
    // The simulator's constant raw torque of 1000 reads as 5.0 with this sensor file.
    void writeSensor() {
        CSensorParams params;
        SSensorIdInfo info;
        ASSERT_TRUE(CSensorParams::DecodeId(12345, info));
        params.BuildFromId(info, sensor);
        // 1000 * 0.005 = 5.0, the torque that the test expects before the zero is set.
        sensor.Coefficient = sensor.FactoryCoefficient = 0.005f;
        ASSERT_TRUE(params.WriteSensorFile(sensor).has_value());
    }

    QString shown() const { return zero->findChild<QLabel*>(QStringLiteral("label_moment"))->text(); }
    double value() const {
        return zero->findChild<QLabel*>(QStringLiteral("ValueMoment"))->text().replace(',', '.').toDouble();
    }
    void click(const char* name) const { zero->findChild<QPushButton*>(QString::fromLatin1(name))->click(); }
    double lastChartTorque() const {
        const CChartGraph* graph = window->series(0);
        // An empty chart gives a value far from both 5 and 0; returning 0 would end the last wait
        // before a point had arrived.
        return graph->points().empty() ? 1e9 : graph->points().back().value;
    }

    void TearDown() override {
        zero.reset();
        LiveTest::TearDown();
    }

    SSensorInfo sensor{};
    std::unique_ptr<TfrmCalibrZero> zero;
};

TEST_F(ZeroSettingLiveTest, ASavedZeroMovesTheNextReadingsByTheCorrection) {
    writeSensor();
    startMeasuring();
    zero = std::make_unique<TfrmCalibrZero>(window->sensorSlots());
    zero->Prepare();
    zero->show();
    ASSERT_EQ(zero->selectedSlot(), 0);
    ASSERT_TRUE(waitFor([&] { return !shown().isEmpty(); })) << messageTexts();
    EXPECT_NEAR(value(), 5.0, 0.01);
    ASSERT_TRUE(waitFor([&] { return std::abs(lastChartTorque() - 5.0) < 0.01; }));

    click("Btn_SetZero");
    click("Btn_Save");
    EXPECT_TRUE(messages.messages.empty()) << messageTexts();
    // The offset is the negated reading: 5.0 + (-5.0) = 0. It is checked in the running session
    // and, below, in the file read back from disk.
    EXPECT_NEAR(window->session().slotSensor(0)->ZeroOffset, -5.0, 0.01);
    SSensorInfo saved;
    ASSERT_TRUE(CSensorParams().ReadSensorFile(SensorFileName(sensor) + QStringLiteral(".p"), saved));
    EXPECT_NEAR(saved.ZeroOffset, -5.0, 0.01);

    // The measurement goes on with the new zero: the window and the chart show about 0.
    ASSERT_TRUE(waitFor([&] { return !shown().isEmpty(); })) << messageTexts();
    EXPECT_NEAR(value(), 0.0, 0.01);
    // The correction now sits in the sensor's offset, so none is left pending in the window.
    EXPECT_DOUBLE_EQ(zero->correction(), 0.0);
    ASSERT_TRUE(waitFor([&] { return std::abs(lastChartTorque()) < 0.01; }));
    // The new zero took effect without a stop and restart.
    EXPECT_TRUE(window->session().measuring());
}

} // namespace
