// The calculation of one slot's raw recording: edges, averaged periods, interpolation, conversion.
#include "core/recording/accountsimple.h"

#include "core/datafile/datafile.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

SSensorInfo Record(std::int32_t teeth) {
    SSensorInfo r;
    r.SensorID = 7;
    r.Coefficient = 0.5f;
    r.ZeroOffset = 0;
    r.ToothCount = teeth;
    return r;
}

// `count` samples of raw value `raw`, the pulse line high where `high` says.
template <class High>
std::vector<SRawSample> Samples(std::size_t count, float raw, High high) {
    std::vector<SRawSample> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i].RawTorque = raw;
        samples[i].SpeedPulse = high(i) ? 1 : 0;
        samples[i].Temperature = 50; // 25 °C
    }
    return samples;
}

// The pulse line of the worked example: high at 10-12, 510-512, 1010-1012 and 1510-1512 ms.
std::vector<SRawSample> WorkedExample() {
    return Samples(2000, 100, [](std::size_t i) { return i % 500 >= 10 && i % 500 <= 12 && i < 1600; });
}

TEST(AccountSimpleTest, WorkedExampleGivesHalfSecondPeriodsBetweenTheTwoAveragedPoints) {
    const auto samples = WorkedExample();
    const CAccountSimple account(samples, 0.001f);
    ASSERT_EQ(account.pulses().size(), 4u);
    EXPECT_FLOAT_EQ(account.pulses()[0].time, 0.01f);
    EXPECT_FLOAT_EQ(account.pulses()[3].time, 1.51f);
    ASSERT_EQ(account.averaged().size(), 2u);
    EXPECT_NEAR(account.averaged()[0].time, 0.76f, 1e-5);
    EXPECT_NEAR(account.averaged()[0].value, 0.5f, 1e-5);
    EXPECT_NEAR(account.averaged()[1].time, 1.26f, 1e-5);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const float period = account.samples()[i].periodSpeed;
        if (i <= 759 || i >= 1261) {
            EXPECT_EQ(period, 0.0f) << "sample " << i;
        } else if (i >= 761 && i <= 1259) {
            EXPECT_NEAR(period, 0.5f, 1e-5) << "sample " << i;
        }
    }
}

struct TeethCase {
    std::int32_t teeth;
    float rpm;
};

class AccountTeethTest : public ::testing::TestWithParam<TeethCase> {};

TEST_P(AccountTeethTest, WorkedExampleSpeedFollowsTheToothCount) {
    const auto samples = WorkedExample();
    CAccountSimple account(samples, 0.001f);
    account.Convert(Record(GetParam().teeth), false);
    EXPECT_NEAR(account.samples()[1000].periodSpeed, GetParam().rpm, 1e-3);
    EXPECT_EQ(account.samples()[500].periodSpeed, 0.0f);
    EXPECT_EQ(account.samples()[1500].periodSpeed, 0.0f);
    // Power is torque × speed × 2π/60: 50 × rpm × 0.10472.
    EXPECT_NEAR(account.samples()[1000].temperaturePower, 50.0 * GetParam().rpm * 0.10471975511965977, 1e-2);
}

// A tooth count of 0 (or a broken negative one) gives speed and power 0, not a division by zero.
INSTANTIATE_TEST_SUITE_P(Teeth, AccountTeethTest,
                         ::testing::Values(TeethCase{1, 120.0f}, TeethCase{20, 6.0f}, TeethCase{0, 0.0f},
                                           TeethCase{-3, 0.0f}));

TEST(AccountSimpleTest, PulseLineAlwaysHighHasNoEdgeAndNoSpeed) {
    const auto samples = Samples(3000, 10, [](std::size_t) { return true; });
    CAccountSimple account(samples, 0.001f);
    account.Convert(Record(1), false);
    EXPECT_TRUE(account.pulses().empty());
    for (const SAccountSample& s : account.samples()) {
        ASSERT_EQ(s.periodSpeed, 0.0f);
        ASSERT_EQ(s.temperaturePower, 0.0f);
        ASSERT_FLOAT_EQ(s.torque, 5.0f);
    }
}

TEST(AccountSimpleTest, TwoEdgesGiveNoSpeedWhateverTheirSpacing) {
    for (const std::size_t gap : {50u, 500u}) {
        const auto samples = Samples(2000, 10, [gap](std::size_t i) { return i == 100 || i == 100 + gap; });
        CAccountSimple account(samples, 0.001f);
        account.Convert(Record(1), false);
        EXPECT_EQ(account.pulses().size(), 2u);
        EXPECT_TRUE(account.averaged().empty()) << gap;
        for (const SAccountSample& s : account.samples())
            ASSERT_EQ(s.periodSpeed, 0.0f) << gap;
    }
}

TEST(AccountSimpleTest, PulsePresentInTheFirstSampleIsNotAnEdge) {
    // High at 0-2, then rising at 300, 600, 900: three edges, not four.
    const auto samples = Samples(1200, 0, [](std::size_t i) { return i % 300 < 3; });
    const CAccountSimple account(samples, 0.001f);
    ASSERT_EQ(account.pulses().size(), 3u);
    EXPECT_FLOAT_EQ(account.pulses()[0].time, 0.3f);
    EXPECT_EQ(account.pulses()[0].value, 0.0f);
    EXPECT_NEAR(account.pulses()[1].value, 0.3f, 1e-6);
}

TEST(AccountSimpleTest, NegativeTorqueGivesPositivePowerUnlessNegativePowerIsAllowed) {
    auto samples = WorkedExample();
    for (SRawSample& s : samples)
        s.RawTorque = -100;
    CAccountSimple positive(samples, 0.001f);
    positive.Convert(Record(1), false);
    CAccountSimple negative(samples, 0.001f);
    negative.Convert(Record(1), true);
    EXPECT_FLOAT_EQ(positive.samples()[1000].torque, -50.0f);
    EXPECT_GT(positive.samples()[1000].temperaturePower, 600.0f);
    EXPECT_FLOAT_EQ(negative.samples()[1000].temperaturePower, -positive.samples()[1000].temperaturePower);
}

TEST(AccountSimpleTest, TemperatureCodeDrivesTheCompensation) {
    SSensorInfo r = Record(1);
    r.TempCompensation = 1;
    r.RefTemperature = 20;
    r.TempCoefZero = 2; // +2 per °C above 20
    const auto samples = Samples(10, 0, [](std::size_t) { return false; });
    CAccountSimple account(samples, 0.001f);
    EXPECT_FLOAT_EQ(account.samples()[0].temperaturePower, 25.0f);
    account.Convert(r, false);
    EXPECT_FLOAT_EQ(account.samples()[0].torque, 10.0f);
}

TEST(AccountSimpleTest, ConvertTwiceChangesNothing) {
    const auto samples = WorkedExample();
    CAccountSimple account(samples, 0.001f);
    account.Convert(Record(1), false);
    const auto first = account.samples()[1000];
    account.Convert(Record(1), false);
    EXPECT_EQ(account.samples()[1000].periodSpeed, first.periodSpeed);
    EXPECT_EQ(account.samples()[1000].torque, first.torque);
}

TEST(AccountSimpleTest, SampleTableMatchesPrintfByteForByte) {
    std::vector<SRawSample> samples(4000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i].RawTorque = static_cast<float>(std::sin(static_cast<double>(i)) * 12345.678);
    CAccountSimple account(samples, 1.0f / 5236);
    account.Convert(Record(1), false);
    QByteArray text;
    QBuffer out(&text);
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(account.WriteSampleTable(out));
    std::string expected = "  Time,sec   Signal\n";
    char line[64];
    for (const SAccountSample& s : account.samples()) {
        std::snprintf(line, sizeof line, "%10.5f%10.1f\n", static_cast<double>(s.time),
                      static_cast<double>(s.torque));
        expected += line;
    }
    EXPECT_EQ(text.toStdString(), expected);
}

TEST(AccountSimpleTest, EmptyCalculationWritesBlocksWithCountZero) {
    const CAccountSimple account;
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(account.WriteTorqueBlock(out));
    ASSERT_TRUE(account.WritePowerBlock(out));
    ASSERT_TRUE(account.WriteSpeedBlock(out));
    ASSERT_EQ(bytes.size(), 3 * 19);
    EXPECT_EQ(bytes.mid(0, 4), QByteArray(4, '\0'));
    EXPECT_EQ(QByteArray(bytes.constData() + 4), QByteArray("Moment"));
    EXPECT_EQ(QByteArray(bytes.constData() + 19 + 4), QByteArray("Temper"));
    EXPECT_EQ(QByteArray(bytes.constData() + 38 + 4), QByteArray("Freq"));

    QByteArray table;
    QBuffer tableOut(&table);
    tableOut.open(QIODevice::WriteOnly);
    ASSERT_TRUE(account.WriteSampleTable(tableOut));
    EXPECT_EQ(table, QByteArray("  Time,sec   Signal\n"));
}

TEST(AccountSimpleTest, BlockHoldsEveryPairAsTheDataFileReaderSeesIt) {
    const auto samples = WorkedExample();
    CAccountSimple account(samples, 0.001f);
    account.Convert(Record(1), false);
    QByteArray bytes(16, '\0'); // a data file header, Version 0
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly | QIODevice::Append);
    ASSERT_TRUE(account.WriteSpeedBlock(out));
    out.close();
    out.open(QIODevice::ReadOnly);
    const LoadedDataFile loaded = ReadDataFile(out);
    ASSERT_EQ(loaded.data.series[0].count(), samples.size());
    EXPECT_EQ(loaded.data.series[0].title, QStringLiteral("Freq"));
    EXPECT_FLOAT_EQ(loaded.data.series[0].x(1000), 1.0f);
    EXPECT_NEAR(loaded.data.series[0].y(1000), 120.0f, 1e-3);
}

} // namespace

namespace {

// The fastest pulse line a recording can hold (high every other sample) with an interval so short
// that no window ever spans 0.1 s: no speed, found in one walk over the edges, not their square.
TEST(AccountSimpleTest, EdgesAllCloserThanTheWindowGiveNoSpeedQuickly) {
    const auto samples = Samples(400000, 1, [](std::size_t i) { return i % 2 == 1; });
    const CAccountSimple account(samples, 1e-7f);
    EXPECT_EQ(account.pulses().size(), 200000u);
    EXPECT_TRUE(account.averaged().empty());
}

} // namespace
