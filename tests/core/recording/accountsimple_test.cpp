// The calculation of one slot's raw recording: edges, averaged periods, interpolation, conversion.
#include "core/recording/accountsimple.h"

#include "core/datafile/datafile.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// With Coefficient 0.5 and no zero offset, torque is half the raw value, so raw 100 becomes 50.
// The expected torques and powers below rest on this.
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
        // The code counts half degrees, so 50 reads back as 25.
        samples[i].Temperature = 50; // 25 °C
    }
    return samples;
}

// The pulse line of the worked example: high at 10-12, 510-512, 1010-1012 and 1510-1512 ms.
std::vector<SRawSample> WorkedExample() {
    // At 0.001 s per sample the rising edges fall at 0.01, 0.51, 1.01 and 1.51 s, and the three
    // later edges each close a period of 0.5 s.
    return Samples(2000, 100, [](std::size_t i) { return i % 500 >= 10 && i % 500 <= 12 && i < 1600; });
}

TEST(AccountSimpleTest, WorkedExampleGivesHalfSecondPeriodsBetweenTheTwoAveragedPoints) {
    const auto samples = WorkedExample();
    const CAccountSimple account(samples, 0.001f);
    ASSERT_EQ(account.pulses().size(), 4u);
    EXPECT_FLOAT_EQ(account.pulses()[0].time, 0.01f);
    EXPECT_FLOAT_EQ(account.pulses()[3].time, 1.51f);
    // Four edges give two points. The first edge has no period before it and starts no window, and
    // the last has no later edge to end one. The window from 0.51 to 1.01 s has its centre at 0.76
    // s, the one from 1.01 to 1.51 s at 1.26 s.
    ASSERT_EQ(account.averaged().size(), 2u);
    EXPECT_NEAR(account.averaged()[0].time, 0.76f, 1e-5);
    EXPECT_NEAR(account.averaged()[0].value, 0.5f, 1e-5);
    EXPECT_NEAR(account.averaged()[1].time, 1.26f, 1e-5);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const float period = account.samples()[i].periodSpeed;
        // Speed is interpolated between averaged points and stays 0 outside them. Samples 760 and
        // 1260 lie on the points themselves, where float rounding decides the side, so neither is
        // checked.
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

// Convert turns the period into rpm as 60 / (period × teeth): 60 / (0.5 × 1) = 120 and 60 / (0.5 ×
// 20) = 6. Sample 1000 lies between the two averaged points, while 500 and 1500 lie outside them
// and must keep speed 0 through the conversion.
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

// An edge needs a low sample followed by a high one, so a line stuck high has none. The period
// then stays 0, and Convert must leave it at 0 instead of dividing by it. Torque does not depend
// on the pulses: 10 × 0.5 = 5.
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

// The first edge has no period and the second has no later edge to end its window, so a speed
// needs at least three edges.
TEST(AccountSimpleTest, TwoEdgesGiveNoSpeedWhateverTheirSpacing) {
    // The gaps are 0.05 s and 0.5 s, one on each side of the 0.1 s window, to show that the length
    // of the period is not what decides.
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
    // The first edge carries the value 0 because no earlier edge exists to measure from. The
    // second carries 0.6 - 0.3 = 0.3 s.
    EXPECT_EQ(account.pulses()[0].value, 0.0f);
    EXPECT_NEAR(account.pulses()[1].value, 0.3f, 1e-6);
}

// The flag passed to Convert affects the sign of the power, while the torque stays negative
// without it too.
TEST(AccountSimpleTest, NegativeTorqueGivesPositivePowerUnlessNegativePowerIsAllowed) {
    auto samples = WorkedExample();
    for (SRawSample& s : samples)
        s.RawTorque = -100;
    CAccountSimple positive(samples, 0.001f);
    positive.Convert(Record(1), false);
    CAccountSimple negative(samples, 0.001f);
    negative.Convert(Record(1), true);
    EXPECT_FLOAT_EQ(positive.samples()[1000].torque, -50.0f);
    // The magnitude is 50 × 120 × 0.10472, about 628, so 600 is a lower bound that a zero or
    // negative power fails.
    EXPECT_GT(positive.samples()[1000].temperaturePower, 600.0f);
    EXPECT_FLOAT_EQ(negative.samples()[1000].temperaturePower, -positive.samples()[1000].temperaturePower);
}

// temperaturePower has two meanings: before Convert it holds the temperature in °C, afterwards the
// power. The temperature therefore has to be read before the conversion.
TEST(AccountSimpleTest, TemperatureCodeDrivesTheCompensation) {
    SSensorInfo r = Record(1);
    r.TempCompensation = 1;
    r.RefTemperature = 20;
    r.TempCoefZero = 2; // +2 per °C above 20
    const auto samples = Samples(10, 0, [](std::size_t) { return false; });
    CAccountSimple account(samples, 0.001f);
    EXPECT_FLOAT_EQ(account.samples()[0].temperaturePower, 25.0f);
    account.Convert(r, false);
    // The sensor is 5 °C above its reference, and 5 × 2 = 10 is added to a raw value of 0. The
    // correction is in torque units, so the coefficient of 0.5 does not halve it.
    EXPECT_FLOAT_EQ(account.samples()[0].torque, 10.0f);
}

// Convert works in place, so a second call has to leave the samples alone. Converting again would
// take 120 rpm for a period and give 60 / 120 = 0.5, and would halve the torque from 50 to 25.
TEST(AccountSimpleTest, ConvertTwiceChangesNothing) {
    const auto samples = WorkedExample();
    CAccountSimple account(samples, 0.001f);
    account.Convert(Record(1), false);
    // This is a copy, not a reference, because the second Convert works on the same array and
    // would change both sides of the comparison.
    const auto first = account.samples()[1000];
    account.Convert(Record(1), false);
    EXPECT_EQ(account.samples()[1000].periodSpeed, first.periodSpeed);
    EXPECT_EQ(account.samples()[1000].torque, first.torque);
}

TEST(AccountSimpleTest, SampleTableMatchesPrintfByteForByte) {
    // The sine gives torques of both signs up to about 6173 with scattered fractions, so many
    // different roundings to one decimal are compared.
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
        // printf is the reference for the format: time with five decimals and torque with one,
        // each right-aligned in at least ten characters.
        std::snprintf(line, sizeof line, "%10.5f%10.1f\n", static_cast<double>(s.time),
                      static_cast<double>(s.torque));
        expected += line;
    }
    EXPECT_EQ(text.toStdString(), expected);
}

TEST(AccountSimpleTest, SampleTableOfEdgeValuesMatchesPrintf) {
    // Torque = raw / 2 with the test record; times come from an interval that reaches big values.
    const float torques[] = {0.0f,        -0.0f,      0.04f,       -0.04f,     0.05f,         -0.05f,
                             0.15f,       0.25f,      0.35f,       9.95f,      -9.95f,        99.95f,
                             999999.94f,  1234567.8f, -1234567.8f, 9999999.9f, 10000000.0f,   -9999999.9f,
                             99999999.0f, 1e9f,       -1e12f,      1e30f,      std::nanf(""), INFINITY,
                             -INFINITY,   1e-30f,     123.45f,     -0.951f};
    std::vector<SRawSample> samples(std::size(torques));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i].RawTorque = torques[i] * 2;
    // With the last interval the times pass 33333 s, which with five decimals needs eleven
    // characters and overflows the time column too.
    for (const float dTime : {1.0f / 5236, 0.00005f, 37.3f, 99.999995f, 1234.5678f}) {
        CAccountSimple account(samples, dTime);
        account.Convert(Record(1), false);
        QByteArray text;
        QBuffer out(&text);
        out.open(QIODevice::WriteOnly);
        ASSERT_TRUE(account.WriteSampleTable(out));
        std::string expected = "  Time,sec   Signal\n";
        char line[128];
        for (const SAccountSample& s : account.samples()) {
            std::snprintf(line, sizeof line, "%10.5f%10.1f\n", static_cast<double>(s.time),
                          static_cast<double>(s.torque));
            expected += line;
        }
        EXPECT_EQ(text.toStdString(), expected) << dTime;
    }
}

TEST(AccountSimpleTest, EmptyCalculationWritesBlocksWithCountZero) {
    const CAccountSimple account;
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(account.WriteTorqueBlock(out));
    ASSERT_TRUE(account.WritePowerBlock(out));
    ASSERT_TRUE(account.WriteSpeedBlock(out));
    // An empty block still takes 19 bytes: a four-byte count, then the title field. The blocks
    // therefore start at 0, 19 and 38, and their titles four bytes later.
    ASSERT_EQ(bytes.size(), 3 * 19);
    EXPECT_EQ(bytes.mid(0, 4), QByteArray(4, '\0'));
    // Building the array from a char pointer stops at the first zero byte, so this also requires
    // the title to be zero-terminated.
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
    // Append starts writing behind the 16 header bytes; without it the block would overwrite them.
    out.open(QIODevice::WriteOnly | QIODevice::Append);
    ASSERT_TRUE(account.WriteSpeedBlock(out));
    out.close();
    // Reopening puts the position back to 0, so the reader meets the header first.
    out.open(QIODevice::ReadOnly);
    const SLoadedDataFile loaded = ReadDataFile(out);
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
    // 400000 samples of 1e-7 s last 0.04 s in total. Searching afresh from each of the 200000
    // edges would run to the end every time, about 20 billion steps.
    const auto samples = Samples(400000, 1, [](std::size_t i) { return i % 2 == 1; });
    const CAccountSimple account(samples, 1e-7f);
    EXPECT_EQ(account.pulses().size(), 200000u);
    EXPECT_TRUE(account.averaged().empty());
}

} // namespace

namespace {

// The averaging as first written: for each start edge, add the periods one by one until the span
// passes 0.1 s. The calculation finds the same windows in one walk and takes the sum from the span
// where that is exact; both must give the same floats, bit for bit.
std::vector<SAccountPoint> ReferenceAveraging(const std::vector<SAccountPoint>& pulses) {
    std::vector<SAccountPoint> averaged;
    // Edge 0 is left out as a start because it has no period of its own.
    for (std::size_t i = 1; i < pulses.size(); ++i) {
        // The sum must stay a float added in this order, since a double would round differently
        // and break the bitwise comparison.
        float sum = 0;
        std::int32_t n = 0;
        // A pulse's value is the period ending at it, so the sum begins with the edge after the
        // start.
        for (std::size_t j = i + 1; j < pulses.size(); ++j) {
            sum += pulses[j].value;
            ++n;
            const float span = pulses[j].time - pulses[i].time;
            // The comparison is strict: a span of exactly 0.1f goes on to the next edge. A start
            // whose span never gets past it adds no point.
            if (span > 0.1f) {
                averaged.push_back({pulses[i].time + span * 0.5f, sum / static_cast<float>(n)});
                break;
            }
        }
    }
    return averaged;
}

TEST(AccountSimpleTest, AveragingMatchesThePeriodByPeriodSumBitForBit) {
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat quickly, and bit 0 would simply alternate.
        // Dropping eight bits keeps the run lengths varied, above all for maxRun 2.
        return seed >> 8;
    };
    // The intervals and run lengths together cover windows from a single period to thousands: at
    // 0.00001 s with maxRun 2 a period averages three samples, so 0.1 s holds about 3300.
    for (const float dTime : {1.0f / 5236, 0.001f, 0.0003f, 0.00001f, 0.0371f}) {
        for (const std::uint32_t maxRun : {2u, 20u, 300u, 3000u}) {
            std::vector<SRawSample> samples(60000);
            std::uint8_t level = 0;
            std::size_t left = 0;
            for (SRawSample& s : samples) {
                if (left == 0) {
                    level ^= 1;
                    // A run lasts 1 to maxRun samples. Since left starts at 0, the first sample
                    // already switches the level to high, so each line begins with a pulse that is
                    // not an edge.
                    left = 1 + next() % maxRun;
                }
                s.SpeedPulse = level;
                --left;
            }
            const CAccountSimple account(samples, dTime);
            const auto expected = ReferenceAveraging(account.pulses());
            ASSERT_EQ(account.averaged().size(), expected.size()) << dTime << " " << maxRun;
            for (std::size_t k = 0; k < expected.size(); ++k) {
                ASSERT_EQ(std::bit_cast<std::uint32_t>(account.averaged()[k].time),
                          std::bit_cast<std::uint32_t>(expected[k].time))
                    << dTime << " " << maxRun << " " << k;
                ASSERT_EQ(std::bit_cast<std::uint32_t>(account.averaged()[k].value),
                          std::bit_cast<std::uint32_t>(expected[k].value))
                    << dTime << " " << maxRun << " " << k;
            }
        }
    }
}

} // namespace
