/*
 * Exercises reading data files back: whole ones, files cut at chosen bytes, files with a falsified
 * point count, and loads or saves that are cancelled. Most tests build an experiment, turn it into
 * bytes with saved(), change or shorten those bytes, and pass them to read(), which runs
 * ReadDataFile over a buffer. The reader reports trouble through end and endSeries in its result
 * and keeps the series completed before that, so the tests check both the reason and the surviving
 * data. The block offsets worked out here must match the writer's layout.
 */
#include "core/datafile/datafile.h"

#include "core/binary.h"
#include "core/platform/cp1251.h"
#include "datafile_fixture.h"
#include "support/temphome.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <cstring>
#include <limits>

namespace {

// Goes through a real file in a temporary home of its own, so the caller's home is untouched.
// EXPECT is used because gtest's ASSERT macros cannot return from a function that has a result.
QByteArray saved(const SExperimentData& data) {
    CTempHome home;
    const QString path = home.file(QStringLiteral("x.tzu"));
    EXPECT_TRUE(SaveDataFile(path, data, DefaultSensorRecord()));
    return home.read(QStringLiteral("x.tzu"));
}

SLoadedDataFile read(const QByteArray& bytes) {
    // QBuffer needs a QByteArray it may modify, hence the copy, which outlives the buffer.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return ReadDataFile(buffer);
}

// Offset of series i's block in a file written with a sensor record.
qsizetype blockOffset(const SExperimentData& data, int series) {
    // Header and sensor record come first, then 19 bytes plus 8 per point for each earlier series.
    // With SampleExperiment(5), series 0 holds five points, so block 1 starts at 228 + 19 + 40 =
    // 287. Passing kCount gives the length of the whole file.
    qsizetype offset = 16 + 212;
    for (int i = 0; i < series; ++i)
        offset += 19 + 8 * static_cast<qsizetype>(data.series[i].count());
    return offset;
}

// Overwrites the four count bytes in place. The points and later blocks stay as they were, so the
// count no longer agrees with them.
void setCount(QByteArray& bytes, qsizetype offset, std::int32_t count) {
    le::put(std::span<char>(bytes.data(), bytes.size()), offset, count);
}

} // namespace

class DataFileLoadTest : public CTempHomeTest {};

TEST_F(DataFileLoadTest, SaveThenLoadKeepsEverythingAsRealThirtyTwo) {
    SExperimentData data = SampleExperiment(1000);
    data.header.SampleInterval = 0.001f;
    // Close to the largest finite 32-bit real, about 3.4028e38, so it still fits without becoming
    // infinite.
    data.series[ChartSeries::kSpeed + 1].append(1e-7, 3.4e38);
    data.series[ChartSeries::kMarker].append(-0.0, std::numeric_limits<double>::infinity());
    const QString path = home.file(QStringLiteral("round.tzu"));
    ASSERT_TRUE(SaveDataFile(path, data, DefaultSensorRecord()));

    const auto loaded = LoadDataFile(path);
    // Must stop the test on failure, since the lines below dereference the result.
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->end, LoadEnd::Complete);
    EXPECT_EQ(loaded->endSeries, -1);
    EXPECT_EQ(loaded->data.header.StartTime, data.header.StartTime);
    EXPECT_EQ(loaded->data.header.Version, 1);
    EXPECT_EQ(loaded->data.header.SampleInterval, 0.001f);
    ASSERT_TRUE(loaded->data.sensor);
    EXPECT_EQ(*loaded->data.sensor, *data.sensor);
    for (int i = 0; i < ChartSeries::kCount; ++i) {
        // Titles are cut to the 15 characters a block has room for, so a 17-character one comes
        // back without its last two.
        EXPECT_EQ(loaded->data.series[i].title, data.series[i].title.left(15)) << i;
        EXPECT_EQ(loaded->data.series[i].xy, data.series[i].xy) << i;
    }
    // The chart's doubles come back as the nearest 32-bit reals.
    EXPECT_EQ(loaded->data.series[0].x(1), 0.1f);
    EXPECT_NE(static_cast<double>(loaded->data.series[0].x(1)), 0.1);
    // -0.0 equals 0.0, so the comparison of xy above would not notice a lost sign.
    EXPECT_TRUE(std::signbit(loaded->data.series[ChartSeries::kMarker].x(0)));
}

// Both strings are UTF-8; the title passes through cp1251 in the file and is converted back before
// the comparison.
struct TitleCase {
    const char* written;
    const char* readBack;
};

class SeriesTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(SeriesTitleTest, TitleIsReadBackLiterally) {
    SExperimentData data = SampleExperiment(2);
    // Series 3 has no points in the sample, so its title is tested on an empty block.
    data.series[3].title = QString::fromUtf8(GetParam().written);
    const SLoadedDataFile loaded = read(saved(data));
    EXPECT_EQ(loaded.end, LoadEnd::Complete);
    EXPECT_EQ(loaded.data.series[3].title.toStdString(), GetParam().readBack);
}

// The titles with percent signs would come back changed if they were used as a format string on
// the way. An empty title is stored as "non" and is read back as that word, not as empty.
INSTANTIATE_TEST_SUITE_P(Titles, SeriesTitleTest,
                         ::testing::Values(TitleCase{"exactly15chars!", "exactly15chars!"},
                                           TitleCase{"Частота 1 %d %s", "Частота 1 %d %s"},
                                           TitleCase{"100% момент", "100% момент"}, TitleCase{"", "non"},
                                           TitleCase{"Крутящий момент 1", "Крутящий момент"},
                                           TitleCase{"a", "a"}));

// The title fills its field to the last byte, so the reader has to stop at 15 characters by
// itself; the next byte already belongs to the following block.
TEST_F(DataFileLoadTest, FifteenCharacterTitleHasNoTerminator) {
    SExperimentData data = SampleExperiment(0);
    data.series[0].title = QStringLiteral("Мощность 1 2345");
    const QByteArray bytes = saved(data);
    // The title starts after the 4-byte count.
    EXPECT_EQ(bytes.mid(blockOffset(data, 0) + 4, 15), ToCp1251(QStringLiteral("Мощность 1 2345")));
    EXPECT_EQ(bytes.at(blockOffset(data, 0) + 4 + 14), static_cast<char>(0x35)); // '5', no NUL
    EXPECT_EQ(read(bytes).data.series[0].title, QStringLiteral("Мощность 1 2345"));
}

TEST_F(DataFileLoadTest, EmptySeriesAreCountZeroWithoutPoints) {
    SExperimentData data = SampleExperiment(3);
    const QByteArray bytes = saved(data);
    // The offset past the last block must be the file's end: 228 + 13 * 19 + 10 points * 8 = 555.
    EXPECT_EQ(bytes.size(), blockOffset(data, ChartSeries::kCount));
    for (int i = 5; i < ChartSeries::kCount; ++i) {
        if (i == ChartSeries::kSpeed)
            continue;
        // Reads the count straight from the file's bytes, so the check does not rely on the
        // reader.
        EXPECT_EQ(le::get<std::int32_t>(std::span<const char>(bytes.constData(), bytes.size()),
                                        blockOffset(data, i)),
                  static_cast<int>(data.series[i].count()))
            << i;
    }
    const SLoadedDataFile loaded = read(bytes);
    EXPECT_TRUE(loaded.data.series[ChartSeries::kMarker].empty());
    EXPECT_EQ(loaded.data.series[ChartSeries::kSpeed].count(), 3u);
}

TEST_F(DataFileLoadTest, VersionZeroFileHasNoRecordAndTwelveBlocks) {
    SRecInfo header{};
    header.StartTime = 46000.25;
    std::array<CSeriesData, 12> blocks;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        blocks[i].title = QStringLiteral("Moment");
        blocks[i].append(0.001 * i, static_cast<double>(i));
    }
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    const SSensorInfo sensor = SampleSensorRecord();
    ASSERT_TRUE(WriteDataFile(out, header, &sensor, blocks));
    out.close();

    const SLoadedDataFile loaded = read(bytes);
    EXPECT_FALSE(loaded.data.sensor.has_value());
    EXPECT_EQ(loaded.data.header.Version, 0);
    // The reader looks for thirteen blocks, so a complete twelve-block file ends at the count of
    // block 12. This is the normal ending for such a file.
    EXPECT_EQ(loaded.end, LoadEnd::ShortCount);
    EXPECT_EQ(loaded.endSeries, 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(loaded.data.series[i].count(), 1u) << i;
    EXPECT_TRUE(loaded.data.series[12].empty());
    EXPECT_TRUE(loaded.data.series[12].title.isEmpty());
}

// A file cut at `cut` bytes ends the load where the cut falls; what was complete before stays.
struct CutCase {
    // Becomes part of the test's name, so it must be unique and made of characters gtest accepts
    // there.
    const char* name;
    int series;    // block the cut falls into, -1 header or record
    int intoBlock; // bytes of that block kept (or of the file when series is -1)
    LoadEnd end;
    std::size_t pointsOfCutSeries;
};

class CutFileTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutFileTest, LoadingStopsAtTheShortRead) {
    const CutCase c = GetParam();
    const SExperimentData data = SampleExperiment(5);
    const QByteArray bytes = saved(data);
    // For InsideThirdPoint, block 8 starts at 468 and 19 + 16 + 5 = 40 bytes of it are kept, so
    // the file is cut at 508.
    const qsizetype cut = c.series < 0 ? c.intoBlock : blockOffset(data, c.series) + c.intoBlock;
    const SLoadedDataFile loaded = read(bytes.left(cut));
    EXPECT_EQ(loaded.end, c.end);
    EXPECT_EQ(loaded.endSeries, c.series);
    for (int i = 0; i < ChartSeries::kCount; ++i) {
        // With series -1 neither this branch nor the next is taken, so every series must be empty
        // and untitled.
        if (i < c.series) {
            EXPECT_EQ(loaded.data.series[i].xy, data.series[i].xy) << i;
            EXPECT_EQ(loaded.data.series[i].title, data.series[i].title.left(15)) << i;
        } else if (i == c.series) {
            // The title of the cut series is not compared, because it depends on whether the cut
            // falls before or after the title.
            EXPECT_EQ(loaded.data.series[i].count(), c.pointsOfCutSeries);
        } else {
            EXPECT_TRUE(loaded.data.series[i].empty()) << i;
            EXPECT_TRUE(loaded.data.series[i].title.isEmpty()) << i;
        }
    }
    // Reaching any block means the sensor record was read whole.
    EXPECT_EQ(loaded.data.sensor.has_value(), c.series >= 0);
}

// A point that is only partly there is dropped and the whole points before it are kept: five bytes
// of the third point leave two points. A cut exactly between blocks is reported as a short count
// of the next series.
INSTANTIATE_TEST_SUITE_P(
    Cuts, CutFileTest,
    ::testing::Values(CutCase{"EmptyFile", -1, 0, LoadEnd::ShortHeader, 0},
                      CutCase{"InsideHeader", -1, 10, LoadEnd::ShortHeader, 0},
                      CutCase{"InsideSensorRecord", -1, 16 + 100, LoadEnd::ShortSensor, 0},
                      CutCase{"RightAfterSensorRecord", 0, 0, LoadEnd::ShortCount, 0},
                      CutCase{"InsideCount", 4, 2, LoadEnd::ShortCount, 0},
                      CutCase{"InsideTitle", 4, 4 + 7, LoadEnd::ShortTitle, 0},
                      CutCase{"BeforePoints", 8, 19, LoadEnd::ShortPoints, 0},
                      CutCase{"InsideThirdPoint", 8, 19 + 2 * 8 + 5, LoadEnd::ShortPoints, 2},
                      CutCase{"BeforeLastPoint", 0, 19 + 4 * 8, LoadEnd::ShortPoints, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataFileLoadTest, FileCutInsideSensorRecordKeepsHeaderOnly) {
    const SExperimentData data = SampleExperiment(5);
    // One byte short of the full record, the closest cut that must still leave the sensor unset.
    const SLoadedDataFile loaded = read(saved(data).left(16 + 211));
    EXPECT_EQ(loaded.end, LoadEnd::ShortSensor);
    EXPECT_EQ(loaded.data.header.Version, 1);
    EXPECT_EQ(loaded.data.header.StartTime, data.header.StartTime);
    EXPECT_FALSE(loaded.data.sensor);
}

struct HostileCount {
    std::int32_t count;
    LoadEnd end;
};

class HostileCountTest : public ::testing::TestWithParam<HostileCount> {};

TEST_P(HostileCountTest, CountIsCheckedAgainstTheBytesLeft) {
    const SExperimentData data = SampleExperiment(5);
    QByteArray bytes = saved(data);
    setCount(bytes, blockOffset(data, ChartSeries::kPower), GetParam().count);
    const SLoadedDataFile loaded = read(bytes);
    EXPECT_EQ(loaded.end, GetParam().end);
    EXPECT_EQ(loaded.endSeries, ChartSeries::kPower);
    // The title is filled in even when the count is negative, so a damaged series can still be
    // named.
    EXPECT_EQ(loaded.data.series[ChartSeries::kPower].title, data.series[ChartSeries::kPower].title.left(15));
    // No more memory than the rest of the file could fill.
    EXPECT_LE(loaded.data.series[ChartSeries::kPower].xy.capacity() * sizeof(float),
              static_cast<std::size_t>(bytes.size()));
    for (int i = ChartSeries::kPower + 1; i < ChartSeries::kCount; ++i)
        EXPECT_TRUE(loaded.data.series[i].empty()) << i;
    EXPECT_EQ(loaded.data.series[0].xy, data.series[0].xy);
}

// At 8 bytes a point, 1 << 28 points would take 2 GiB and the largest count about 16 GiB, so
// reserving memory from the count alone would show in the capacity check.
INSTANTIATE_TEST_SUITE_P(
    Counts, HostileCountTest,
    ::testing::Values(HostileCount{std::numeric_limits<std::int32_t>::max(), LoadEnd::ShortPoints},
                      HostileCount{1 << 28, LoadEnd::ShortPoints}, HostileCount{-1, LoadEnd::NegativeCount},
                      HostileCount{std::numeric_limits<std::int32_t>::min(), LoadEnd::NegativeCount}));

TEST_F(DataFileLoadTest, OverlongCountReadsTheRestAsPointsOfThatSeries) {
    // A count too large swallows the following blocks as points, as far as whole points go.
    const SExperimentData data = SampleExperiment(5);
    QByteArray bytes = saved(data);
    const qsizetype offset = blockOffset(data, ChartSeries::kTorque);
    setCount(bytes, offset, 1000);
    const SLoadedDataFile loaded = read(bytes);
    EXPECT_EQ(loaded.end, LoadEnd::ShortPoints);
    // The file has 603 bytes and the block starts at 228, which leaves 356 after its count and
    // title: 44 whole points, with 4 bytes over. The first five are the real ones.
    EXPECT_EQ(loaded.data.series[0].count(), static_cast<std::size_t>((bytes.size() - offset - 19) / 8));
}

namespace {

// A stream: the reader cannot ask how many bytes are left.
class StreamDevice final : public QIODevice {
public:
    explicit StreamDevice(QByteArray bytes) : m_bytes(std::move(bytes)) { open(QIODevice::ReadOnly); }
    // For a sequential device, size() and bytesAvailable() do not tell how much is still to come,
    // so a count cannot be checked against the file's length beforehand.
    bool isSequential() const override { return true; }

protected:
    // Hands out at most what is left and returns 0 once everything has been read.
    qint64 readData(char* data, qint64 size) override {
        const qint64 n = std::min<qint64>(size, m_bytes.size() - m_pos);
        std::memcpy(data, m_bytes.constData() + m_pos, static_cast<std::size_t>(n));
        m_pos += n;
        return n;
    }
    // QIODevice requires this override; the device is opened for reading, so writing reports an
    // error.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_pos = 0;
};

} // namespace

TEST_F(DataFileLoadTest, StreamWithHostileCountGrowsOnlyWithTheBytesThatArrive) {
    const SExperimentData data = SampleExperiment(5);
    QByteArray bytes = saved(data);
    setCount(bytes, blockOffset(data, ChartSeries::kSpeed), std::numeric_limits<std::int32_t>::max());
    StreamDevice stream(bytes);
    const SLoadedDataFile loaded = ReadDataFile(stream);
    EXPECT_EQ(loaded.end, LoadEnd::ShortPoints);
    EXPECT_EQ(loaded.endSeries, ChartSeries::kSpeed);
    // With no length to check against, growth is bounded by a fixed limit instead: at most 1 MiB
    // reserved for a series that receives a few dozen points.
    EXPECT_LE(loaded.data.series[ChartSeries::kSpeed].xy.capacity() * sizeof(float), std::size_t{1} << 20);
    EXPECT_EQ(loaded.data.series[ChartSeries::kPower].xy, data.series[ChartSeries::kPower].xy);

    // The same device with an unaltered file must load completely, which shows that the short
    // ending above comes from the count and not from the stream.
    StreamDevice whole(saved(data));
    EXPECT_EQ(ReadDataFile(whole).end, LoadEnd::Complete);
}

TEST_F(DataFileLoadTest, VersionOneWithoutRecordIsNotWritten) {
    SRecInfo header{};
    header.Version = 1;
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    // Version 1 promises a sensor record, so a null sensor is refused, whereas Version 0 needs
    // none.
    EXPECT_FALSE(WriteDataFile(out, header, nullptr, {}));
}

TEST_F(DataFileLoadTest, UnopenableFileIsAnError) {
    // Here there is no result at all, unlike a cut file, which loads with the reason in end.
    EXPECT_FALSE(LoadDataFile(home.file(QStringLiteral("missing.tzu"))));
}

TEST_F(DataFileLoadTest, InterruptedSaveLeavesThePreviousFileIntact) {
    const QString path = home.file(QStringLiteral("keep.tzu"));
    const SExperimentData first = SampleExperiment(10);
    ASSERT_TRUE(SaveDataFile(path, first, DefaultSensorRecord()));
    const QByteArray before = home.read(QStringLiteral("keep.tzu"));

    SExperimentData big = SampleExperiment(600000); // several progress steps
    int calls = 0;
    const CStatus status = SaveDataFile(path, big, DefaultSensorRecord(), [&](qint64 done, qint64 total) {
        EXPECT_LE(done, total);
        // The first call returns true and the second false. The count checked below also shows
        // that saving makes no further calls after being told to stop.
        return ++calls < 2; // give up in the middle
    });
    EXPECT_FALSE(status);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(home.read(QStringLiteral("keep.tzu")), before);
    // Hidden files are listed too, so a temporary file left behind by the abandoned save would be
    // found.
    EXPECT_EQ(QDir(home.dir()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("keep.tzu")});
}

TEST_F(DataFileLoadTest, SaveIntoMissingFolderFailsQuietly) {
    EXPECT_FALSE(
        SaveDataFile(home.file(QStringLiteral("no/such/x.tzu")), SampleExperiment(1), DefaultSensorRecord()));
}

TEST_F(DataFileLoadTest, CancelledLoadKeepsWhatWasRead) {
    const QString path = home.file(QStringLiteral("big.tzu"));
    ASSERT_TRUE(SaveDataFile(path, SampleExperiment(300000), DefaultSensorRecord()));
    // Refuses at the first progress call. The load still returns a result, marked Cancelled in
    // series 0, rather than an error.
    const auto loaded = LoadDataFile(path, [](qint64, qint64) { return false; });
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->end, LoadEnd::Cancelled);
    EXPECT_EQ(loaded->endSeries, 0);
}

TEST(DataFileDescribe, EndingsNameTheSeries) {
    SLoadedDataFile loaded;
    // A default-constructed result already counts as complete.
    EXPECT_EQ(DescribeLoadEnd(loaded), QStringLiteral("complete"));
    loaded.end = LoadEnd::ShortPoints;
    loaded.endSeries = 4;
    EXPECT_EQ(DescribeLoadEnd(loaded), QStringLiteral("file ends inside the points of series 4"));
}
