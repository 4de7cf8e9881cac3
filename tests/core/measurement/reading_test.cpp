/*
 * Checks how a raw reading becomes torque and power, how it is appended to the chart series, how
 * those series are titled, and what waiting for a sensor gives on a closed handle. Series are
 * numbered by quantity first and slot second, with four slots to a quantity, and both the append
 * test and the title test depend on that numbering.
 */
#include "core/measurement/reading.h"
#include "core/measurement/sensorwait.h"
#include "core/sensors/conversions.h"
#include "core/sensors/sensorparams.h"

#include <gtest/gtest.h>

namespace {

// SetDefaults comes first so that the two values set after it stand over whatever it fills in.
SSensorInfo Sensor() {
    SSensorInfo sensor;
    CSensorParams::SetDefaults(sensor);
    sensor.Coefficient = 0.5f;
    sensor.ZeroOffset = 10.0f;
    return sensor;
}

} // namespace

TEST(ReadingTest, ConvertsAsTheMeasurementThreadDoes) {
    const SSensorInfo sensor = Sensor();
    // The second item has a temperature of exactly -50, the mark for a reading without one, so
    // hasTemperature() must be false for it.
    const SReadItem items[] = {{2.5, 1000.0f, 150.0f, 25.0f}, {0.1, -400.0f, 3000.0f, -50.0f}};
    for (const SReadItem& item : items) {
        for (bool negative : {false, true}) {
            const SReading r = ConvertReading(item, sensor, negative);
            // The reading block is packed: its fields are copied before gtest takes references.
            const double time = item.Time;
            const float raw = item.RawTorque;
            const float speed = item.Speed;
            const float temperature = item.Temperature;
            EXPECT_EQ(r.Time, time);
            EXPECT_EQ(r.RawTorque, raw);
            EXPECT_EQ(r.Speed, speed);
            EXPECT_EQ(r.Temperature, temperature);
            // The expected values come from the conversion functions themselves, so this tests how
            // they are combined and not their formulas. Power must be computed from the converted
            // torque, not the raw one.
            EXPECT_EQ(r.Torque, TorqueFromRaw(sensor, raw, temperature));
            EXPECT_EQ(r.Power, static_cast<float>(PowerOf(speed, r.Torque, negative)));
            EXPECT_EQ(r.hasTemperature(), temperature != -50.0f);
        }
    }
}

TEST(ReadingTest, AppendsToTheSlotsThreeSeries) {
    SExperimentData data;
    SReading reading;
    reading.Time = 1.5;
    reading.Torque = 12.5f;
    reading.Power = 196.25f;
    reading.Speed = 150.0f;
    AppendReading(data, 1, reading);
    AppendReading(data, 4, reading); // no such slot
    AppendReading(data, -1, reading);
    for (int i = 0; i < ChartSeries::kCount; ++i) {
        const CSeriesData& s = data.series[static_cast<std::size_t>(i)];
        // Slot 1 fills series 1 (torque), 1 + 4 = 5 (power) and 1 + 8 = 9 (speed). Taken without a
        // range check, slot 4 would spill into series 4, 8 and 12.
        if (i == 1 || i == 5 || i == 9) {
            ASSERT_EQ(s.count(), 1u) << i;
            EXPECT_EQ(s.x(0), 1.5f);
            EXPECT_EQ(s.y(0), i == 1 ? 12.5f : i == 5 ? 196.25f : 150.0f);
        } else {
            EXPECT_TRUE(s.empty()) << i;
        }
    }
}

TEST(ReadingTest, DesignTitlesFollowTheSeriesOrder) {
    // First and last slot of each quantity; 12 lies past the three groups of four and has a plain
    // name.
    const std::pair<int, const char*> titles[] = {
        {0, "Крутящий момент 1"}, {3, "Крутящий момент 4"}, {4, "Мощность 1"}, {7, "Мощность 4"},
        {8, "Частота 1"},         {11, "Частота 4"},        {12, "MSeries"}};
    for (const auto& [series, title] : titles)
        EXPECT_EQ(DesignSeriesTitle(series), QString::fromUtf8(title)) << series;
}

TEST(SensorWaitTest, AClosedHandleGivesNoId) {
    // The callback must run at least once even though the handle is invalid and the result is 0.
    int pumps = 0;
    EXPECT_EQ(WaitForSensorId(-1, 0, [&] { ++pumps; }), 0);
    EXPECT_GE(pumps, 1);
}
