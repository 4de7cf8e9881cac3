// Two simulated sensors on one gearbox: the follower derives its load from the leader's published
// profile, so the output speed is the input speed / ratio and the output power efficiency × the input.
#include "simulator.h"

#include "core/calculations/derivedchannels.h"
#include "core/sensors/conversions.h"
#include "core/sensors/sensorparams.h"
#include "support/temphome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

struct Slot {
    Slot(std::vector<std::string> arguments, std::int32_t port) : sim(std::move(arguments)) {
        handle = OpenOnSimulator(sim, log, port);
        if (handle >= 0)
            id = WaitForId(handle);
    }
    ~Slot() { _ClosePort(handle); }
    Simulator sim;
    MessageLog log;
    std::int32_t handle = -1;
    std::int32_t id = 0;
};

struct Gear {
    const char* waveform;
    double amplitude, offset, frequency;
};

} // namespace

class Gearbox : public ::testing::TestWithParam<Gear> {};

TEST_P(Gearbox, FollowerTurnsSlowerByTheRatioAndPassesOnTheEfficiencysShareOfPower) {
    const Gear g = GetParam();
    CTempHome home;
    const std::string profile = home.file(QStringLiteral("gearbox.load")).toStdString();
    Slot input({"--publish", profile, "--id", "12345", "--waveform", g.waveform, "--amplitude",
                std::to_string(g.amplitude), "--offset", std::to_string(g.offset), "--frequency",
                std::to_string(g.frequency), "--rpm", "1400", "--teeth", "20"},
               1);
    ASSERT_GT(input.id, 0);
    Slot output(
        {"--follow", profile, "--id", "12346", "--ratio", "3.5", "--efficiency", "0.94", "--teeth", "20"}, 2);
    ASSERT_GT(output.id, 0);
    for (const Slot* s : {&input, &output}) {
        _SetPeriodFreq(s->handle, 0.5f);
        StartMeasuring(s->handle, 0.5);
    }
    // The first gate after the change has to complete before its speed is reported.
    constexpr int kSkip = 3;
    constexpr int kCompared = 5;
    SSensorInfo record;
    CSensorParams::SetDefaults(record); // both sensors of one type: one coefficient, no zero offset
    const SDerivedLimits limits = LimitsFor(&record);
    for (int i = 0; i < kSkip + kCompared; ++i) {
        const auto in = ReadReadings(input.handle, 1);
        const auto out = ReadReadings(output.handle, 1);
        ASSERT_EQ(in.size(), 1u) << i;
        ASSERT_EQ(out.size(), 1u) << i;
        if (i < kSkip)
            continue;
        const float inTorque = TorqueFromRaw(record, in[0].RawTorque, in[0].Temperature);
        const float outTorque = TorqueFromRaw(record, out[0].RawTorque, out[0].Temperature);
        const SShaftReading a{inTorque, in[0].Speed, PowerOf(in[0].Speed, inTorque, false)};
        const SShaftReading b{outTorque, out[0].Speed, PowerOf(out[0].Speed, outTorque, false)};
        const SDerivedValues v = DeriveChannels(a, b, limits);
        ASSERT_TRUE(v.efficiency && v.speedRatio && v.torqueRatio) << i;
        EXPECT_NEAR(*v.efficiency, 94.0, 94.0 * 0.001) << i;
        EXPECT_NEAR(*v.speedRatio, 3.5, 3.5 * 0.001) << i;
        EXPECT_NEAR(*v.torqueRatio, 3.29, 3.29 * 0.001) << i;
        EXPECT_NEAR(in[0].Speed, 1400.0, 1.4) << i;
    }
}

// A constant load, and a sine whose averaging windows hold whole periods so that only its mean is
// left: the follower's offset must be the leader's × ratio × efficiency as well.
INSTANTIATE_TEST_SUITE_P(Loads, Gearbox,
                         ::testing::Values(Gear{"constant", 1000, 0, 1}, Gear{"sine", 2000, 800, 10}),
                         [](const ::testing::TestParamInfo<Gear>& info) {
                             return std::string(info.param.waveform);
                         });
