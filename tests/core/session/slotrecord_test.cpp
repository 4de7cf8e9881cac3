// A slot's record given without a connection, and the measuring state set alone: what set-ups with
// no sensor attached use, without any window.
#include "core/session/measurementsession.h"

#include <gtest/gtest.h>

namespace {

SSensorInfo Record(std::int32_t id) {
    SSensorInfo record;
    CSensorParams::SetDefaults(record);
    record.SensorID = id;
    return record;
}

} // namespace

TEST(SessionSlotRecord, IsGivenOnlyWhileIdleAndTakenAwayAtAnyTime) {
    CMeasurementSession session;
    EXPECT_TRUE(session.assignSlotSensor(2, Record(7)));
    ASSERT_NE(session.slotSensor(2), nullptr);
    EXPECT_EQ(session.slotSensor(2)->SensorID, 7);
    EXPECT_FALSE(session.assignSlotSensor(4, Record(8)));
    EXPECT_FALSE(session.assignSlotSensor(-1, Record(8)));

    session.setMeasuringState(true);
    EXPECT_TRUE(session.measuring());
    // No record is given to a running measurement; one is taken away as lost ports do.
    EXPECT_FALSE(session.assignSlotSensor(1, Record(9)));
    EXPECT_EQ(session.slotSensor(1), nullptr);
    EXPECT_TRUE(session.assignSlotSensor(2, std::nullopt));
    EXPECT_EQ(session.slotSensor(2), nullptr);
    session.setMeasuringState(false);
    EXPECT_FALSE(session.measuring());
}

TEST(SessionSlotRecord, TheMeasuringStateSetAloneIsNotPublished) {
    CMeasurementSession session;
    int published = 0;
    QObject::connect(&session.liveReadings(), &CLiveReadings::measuringChanged, [&](bool) { ++published; });
    session.setMeasuringState(true);
    session.setMeasuringState(false);
    EXPECT_EQ(published, 0);
    EXPECT_EQ(session.readerCount(), 0u);
}
