/*
 * Checks the exact bytes the data-file writer produces: a 16-byte header, a 212-byte sensor record
 * when the header's Version calls for it, then one block per series. Two tests save a file into
 * the temporary home through SaveDataFile, and the third calls WriteDataFile on a memory buffer.
 * The expected bytes are mostly spelled out in hex and the reader takes no part, so a mistake
 * shared by writer and reader would still show here.
 */
#include "core/datafile/datafile.h"

#include "datafile_fixture.h"
#include "support/temphome.h"

#include <QBuffer>
#include <QFile>

class DataFileLayoutTest : public CTempHomeTest {};

namespace {

// fromHex skips characters that are not hex digits, so the strings may hold spaces between fields.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text));
}

SExperimentData layoutExperiment() {
    SExperimentData data;
    // The header and point numbers are exact in binary, so their bytes can be worked out without
    // rounding: 12.5 as a 32-bit real is 0x41480000, stored low byte first as 00004841.
    data.header.StartTime = 45000.5;
    data.header.Version = 7; // saving always writes 1
    data.header.SampleInterval = 0.25f;
    data.sensor = SampleSensorRecord();
    data.series[0].title = QStringLiteral("Крутящий момент 1"); // 17 characters: the first 15 are kept
    data.series[0].append(0.5, 12.5);
    data.series[0].append(1.0, -3.25);
    data.series[1].title = QString(); // empty: written as "non"
    data.series[2].title = QStringLiteral("abc");
    data.series[2].append(2.0, 0.0);
    for (int i = 3; i < ChartSeries::kCount; ++i)
        data.series[i].title = QStringLiteral("S%1").arg(i);
    return data;
}

} // namespace

TEST_F(DataFileLayoutTest, SavedFileHasTheDocumentedBytes) {
    const QString path = home.file(QStringLiteral("layout.tzu"));
    ASSERT_TRUE(SaveDataFile(path, layoutExperiment(), DefaultSensorRecord()));

    QByteArray expected;
    expected += hex("0000000010f9e540"); // StartTime 45000.5
    expected += hex("01000000");         // Version 1
    expected += hex("0000803e");         // SampleInterval 0.25
    // The record comes from encode() itself, so this comparison checks where it is placed; its
    // first fields are checked by hand at the end.
    const auto sensor = SampleSensorRecord().encode();
    expected += QByteArray(sensor.data(), sensor.size());
    // Series 0: two points, title cut to 15 bytes without a terminator.
    expected += hex("02000000") + hex("caf0f3f2fff9e8e920eceeece5edf2");
    expected += hex("0000003f"
                    "00004841"
                    "0000803f"
                    "000050c0");                                         // (0.5, 12.5) (1.0, -3.25)
    expected += hex("00000000") + hex("6e6f6e000000000000000000000000"); // "non"
    expected += hex("01000000") + hex("616263000000000000000000000000") + hex("00000040 00000000"); // "abc"
    for (int i = 3; i < ChartSeries::kCount; ++i) {
        QByteArray title = QStringLiteral("S%1").arg(i).toLatin1();
        title.resize(15, '\0');
        expected += hex("00000000") + title;
    }

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Header, sensor record, 13 blocks of 19 bytes (count 4, title 15) and three points of 8
    // bytes: 499 in all.
    EXPECT_EQ(bytes.size(), 16 + 212 + 13 * 19 + 3 * 8);
    EXPECT_EQ(bytes.toHex().toStdString(), expected.toHex().toStdString());
    // The sensor record's first fields, by hand: ID 2412, rated value 2500.
    EXPECT_EQ(bytes.mid(16, 8).toHex().toStdString(), "6c09000000401c45");
}

TEST_F(DataFileLayoutTest, MissingSensorRecordWritesTheFallback) {
    SExperimentData data = layoutExperiment();
    data.sensor.reset();
    const QString path = home.file(QStringLiteral("nosensor.tzu"));
    ASSERT_TRUE(SaveDataFile(path, data, DefaultSensorRecord()));
    const QByteArray bytes = home.read(QStringLiteral("nosensor.tzu"));
    const auto defaults = DefaultSensorRecord().encode();
    EXPECT_EQ(bytes.mid(8, 4), hex("01000000"));
    // The record's 212 bytes are present even without a sensor, because in a Version 1 file the
    // blocks start after it, at offset 228.
    EXPECT_EQ(bytes.mid(16, 212), QByteArray(defaults.data(), defaults.size()));
    // Default rated value 1000.0 and full scale 3837, by hand.
    EXPECT_EQ(bytes.mid(20, 8).toHex().toStdString(), "00007a44fd0e0000");
}

TEST_F(DataFileLayoutTest, VersionZeroHeaderCarriesNoSensorRecord) {
    // The raw recording's summary file: Version 0, twelve blocks, no record.
    SRecInfo header{};
    header.StartTime = 45000.5;
    header.Version = 0;
    std::array<CSeriesData, 12> blocks;
    for (std::size_t i = 0; i < blocks.size(); ++i)
        blocks[i].title = i < 4   ? QStringLiteral("Moment")
                          : i < 8 ? QStringLiteral("Temper")
                                  : QStringLiteral("Freq");
    blocks[0].append(0.001, 1.5);
    const SSensorInfo sensor = SampleSensorRecord();
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // A sensor is passed in, but Version 0 decides: the record is left out and the first block
        // starts at offset 16.
        ASSERT_TRUE(WriteDataFile(buffer, header, &sensor, blocks));
    }
    EXPECT_EQ(bytes.size(), 16 + 12 * 19 + 8);
    EXPECT_EQ(bytes.mid(8, 4), hex("00000000"));
    EXPECT_EQ(bytes.mid(16, 4), hex("01000000"));
    EXPECT_EQ(bytes.mid(20, 15), hex("4d6f6d656e74000000000000000000"));
}
