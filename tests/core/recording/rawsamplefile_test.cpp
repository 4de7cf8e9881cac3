// Raw sample files: the round trip, and the count checked against the bytes before anything is held.
#include "core/recording/rawsamplefile.h"

#include "core/binary.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds a header with a usable start time, so a test varies just the count and the interval. The
// count fills the four bytes from offset 16, and sample bytes are appended by the caller.
QByteArray Header(std::int32_t count, float dTime = 0.001f) {
    QByteArray bytes(static_cast<qsizetype>(kRawSampleFileHeaderSize), '\0');
    std::span<char> view(bytes.data(), static_cast<std::size_t>(bytes.size()));
    le::put(view, 0, 45000.5);
    le::put(view, 8, std::int32_t(0x7f7f7f7f)); // skipped
    le::put(view, 12, dTime);
    le::put(view, 16, count);
    return bytes;
}

// The array is taken by value because QBuffer works on a modifiable array that must live until the
// read is over.
CExpected<SRawSampleFile> Read(QByteArray bytes) {
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    return ReadRawSampleFile(in);
}

TEST(RawSampleFileTest, RoundTripKeepsRawValuesPulsesAndHeader) {
    std::vector<SRawSample> samples(20000);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Steps of 0.25 are exact in a float, so the values can be compared for equality after the
        // round trip.
        samples[i].RawTorque = static_cast<float>(i) * 0.25f - 100;
        samples[i].SpeedPulse = (i / 7) % 2;
        samples[i].Temperature = 44; // not kept
    }
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(WriteRawSampleFile(out, 45000.25, 1.0f / 5236, samples));
    // Each sample takes five bytes, four for the raw torque and one for the pulse.
    ASSERT_EQ(bytes.size(), static_cast<qsizetype>(kRawSampleFileHeaderSize + 5 * samples.size()));
    const CExpected<SRawSampleFile> file = Read(bytes);
    ASSERT_TRUE(file) << file.error().toStdString();
    EXPECT_EQ(file->startTime, 45000.25);
    EXPECT_EQ(file->dTime, 1.0f / 5236);
    ASSERT_EQ(file->samples.size(), samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        ASSERT_EQ(file->samples[i].RawTorque, samples[i].RawTorque);
        ASSERT_EQ(file->samples[i].SpeedPulse, samples[i].SpeedPulse);
        ASSERT_EQ(file->samples[i].Temperature, 0);
    }
}

// The name becomes part of the test's name, so it must be unique and use letters, digits and
// underscores.
struct BadFile {
    const char* name;
    QByteArray bytes;
};

class RawSampleFileBadTest : public ::testing::TestWithParam<BadFile> {};

TEST_P(RawSampleFileBadTest, IsAClearErrorNotAnAllocation) {
    const CExpected<SRawSampleFile> file = Read(GetParam().bytes);
    EXPECT_FALSE(file);
    EXPECT_FALSE(file.error().isEmpty());
}

// Each file breaks one condition. Three samples need 15 bytes and get 14, while the two interval
// cases carry their full five bytes, so the interval alone can be the reason for refusal.
INSTANTIATE_TEST_SUITE_P(
    Files, RawSampleFileBadTest,
    ::testing::Values(BadFile{"short_header", Header(0).left(19)}, BadFile{"negative_count", Header(-1)},
                      // Two billion samples claimed, five bytes present: refused before allocating.
                      BadFile{"hostile_count", Header(2000000000) + QByteArray(5, '\1')},
                      BadFile{"one_sample_short", Header(3) + QByteArray(14, '\0')},
                      BadFile{"zero_interval", Header(1, 0.0f) + QByteArray(5, '\0')},
                      BadFile{"nan_interval", Header(1, std::nanf("")) + QByteArray(5, '\0')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RawSampleFileTest, EmptyFileWithCountZeroIsValid) {
    // The header's interval is still valid here; a count of 0 does not excuse a bad one in these
    // tests.
    const CExpected<SRawSampleFile> file = Read(Header(0));
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->samples.empty());
}

} // namespace
