/*
 * Checks how KindOfLoad sorts the outcome of a load into complete, incomplete or not a data file.
 * written() builds the bytes of a file with a given Version and number of blocks, the cases use
 * them whole or cut short, and kindOf() loads them from memory and returns the verdict.
 */
#include "core/datafile/loadcheck.h"

#include "datafile_fixture.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

QByteArray written(std::int32_t version, std::size_t blockCount) {
    SRecInfo header{};
    header.StartTime = 46000.25;
    header.Version = version;
    std::vector<CSeriesData> blocks(blockCount);
    // One point per block makes each block 27 bytes long, which fixes where the cuts below fall.
    for (std::size_t i = 0; i < blocks.size(); ++i)
        blocks[i].append(0.1 * static_cast<double>(i), 1.0);
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    const SSensorInfo sensor = SampleSensorRecord();
    EXPECT_TRUE(WriteDataFile(out, header, &sensor, blocks));
    return bytes;
}

// Taken by value because QBuffer needs an array it may modify.
DataFileKind kindOf(QByteArray bytes) {
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    return KindOfLoad(ReadDataFile(in));
}

struct KindCase {
    const char* name;
    QByteArray bytes;
    DataFileKind kind;
};

// gtest finds this overload by argument type and prints the case's name in messages instead of its
// raw bytes.
void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.name;
}

class LoadCheckTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(LoadCheckTest, TellsWhatTheFileWas) {
    EXPECT_EQ(kindOf(GetParam().bytes), GetParam().kind);
}

const QByteArray kSaved = written(1, 13);

// The cut at 16 + 19 * 3 + 5 = 78 falls inside the title of block 2, which starts at 70. The same
// cut counts as incomplete with Version 0 but as a foreign file with Version 7.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadCheckTest,
    ::testing::Values(KindCase{"saved", kSaved, DataFileKind::Complete},
                      KindCase{"rawRecordingSummary", written(0, 12), DataFileKind::Complete},
                      KindCase{"cutInsidePoints", kSaved.left(kSaved.size() - 3), DataFileKind::Incomplete},
                      KindCase{"cutInsideRecord", kSaved.left(100), DataFileKind::Incomplete},
                      KindCase{"versionZeroCutInsideABlock", written(0, 12).left(16 + 19 * 3 + 5),
                               DataFileKind::Incomplete},
                      KindCase{"empty", QByteArray(), DataFileKind::NotADataFile},
                      KindCase{"shorterThanAHeader", QByteArray("abc"), DataFileKind::NotADataFile},
                      KindCase{"text", QByteArray("This is a plain text file, not a measurement.\r\n"),
                               DataFileKind::NotADataFile},
                      // Another Version only means no sensor record: such a file reads whole as a
                      // data file, and only one that breaks off is taken for a foreign file.
                      KindCase{"otherVersion", written(7, 13), DataFileKind::Complete},
                      KindCase{"negativeVersion", written(-1, 13), DataFileKind::Complete},
                      KindCase{"otherVersionTwelveBlocks", written(2, 12), DataFileKind::Complete},
                      KindCase{"otherVersionCutInsidePoints", written(7, 13).left(16 + 19 * 3 + 5),
                               DataFileKind::NotADataFile},
                      KindCase{"otherVersionEndingAfterTheHeader", written(7, 0),
                               DataFileKind::NotADataFile}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
