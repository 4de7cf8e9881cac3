// debug.dat records: the byte layout field by field, appends to a missing file, reading back with a
// trailing part, and the statistics table's cells and CSV.
#include "core/binary.h"
#include "core/diagnostics/debugfile.h"
#include "core/diagnostics/statistics.h"
#include "core/platform/applocale.h"

#include "support/temphome.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <limits>

namespace {

// Builds a record whose counters all differ, so a swapped or shifted field shows. The port errors
// run from base to base + 11 and the diagnostic values from base + 100 to base + 109. Different
// bases also make records distinguishable from one another.
SDebugRecord sampleRecord(std::int32_t base) {
    SDebugRecord r;
    r.Date = 46374;     // 18.12.2026
    r.Time = 0.5859375; // 14:03:45
    for (int i = 0; i < SPortErrorCounters::kCount; ++i)
        r.PortErrors.values[i] = base + i;
    std::array<std::int32_t, SDiagnInfo::kCount> diagn{};
    for (int i = 0; i < SDiagnInfo::kCount; ++i)
        diagn[i] = base + 100 + i;
    // Going through fromValues ties the named fields to the order of the array, which the encoding
    // test relies on when it checks them by name.
    r.DiagnInfo = SDiagnInfo::fromValues(diagn);
    r.SensorID = 12345;
    return r;
}

} // namespace

// The layout adds up without gaps: two doubles fill 0 to 15, twelve port error counters 16 to 63,
// ten diagnostic values 64 to 103, the sensor number 104 to 107 and the reserved bytes 108 to 111,
// 112 in all. Base -3 makes the first three counters negative, so the sign is checked too. Files
// already written depend on these offsets.
TEST(DebugRecord, EncodesEachFieldAtItsOffsetLittleEndianWithTheReservedBytesZero) {
    const SDebugRecord r = sampleRecord(-3);
    const QByteArray bytes = r.encode();
    ASSERT_EQ(bytes.size(), 112);
    const std::span<const char> b(bytes.constData(), bytes.size());
    EXPECT_EQ(le::get<double>(b, 0), 46374.0);
    EXPECT_EQ(le::get<double>(b, 8), 0.5859375);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(le::get<std::int32_t>(b, 16 + 4 * i), -3 + i) << i;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(le::get<std::int32_t>(b, 64 + 4 * i), 97 + i) << i;
    EXPECT_EQ(le::get<std::int32_t>(b, 104), 12345);
    EXPECT_EQ(le::get<std::int32_t>(b, 108), 0);
    // The named counters sit in the library's order.
    EXPECT_EQ(r.DiagnInfo.KadrErr, 97);
    EXPECT_EQ(r.DiagnInfo.WasPreparedValues, 106);
    // Decoding takes a span of fixed size 112, so the caller has to make sure that a whole record
    // is there.
    EXPECT_EQ(SDebugRecord::decode(std::span<const char, 112>(bytes.constData(), 112)), r);
}

TEST(DebugRecord, WrittenSplitsADateTimeIntoTheDayAndTheFractionOfIt) {
    SDebugRecord r;
    // 46374.75 is 18:00 on day 46374. Both parts are stored as doubles, and the day must come out
    // whole.
    r.setWritten(46374.75);
    EXPECT_EQ(r.Date, 46374.0);
    EXPECT_EQ(r.Time, 0.75);
}

TEST(DebugRecord, LongRunIsSixHoursOrMoreEitherWay) {
    // Times are in days, so 0.25 is six hours and 1 / 1440 is one minute. The limit itself counts
    // as long, and the length of the gap matters, not its direction.
    EXPECT_FALSE(IsLongDiagnosticRun(46374.0, 46374.0 + 0.25 - 1.0 / 1440)); // 5 h 59 min
    EXPECT_TRUE(IsLongDiagnosticRun(46374.0, 46374.25));
    EXPECT_TRUE(IsLongDiagnosticRun(46374.25, 46374.0)); // the clock went back
    EXPECT_FALSE(IsLongDiagnosticRun(46374.0, 46374.1));
}

using DebugFileTest = CTempHomeTest;

TEST_F(DebugFileTest, TwoAppendsToAMissingFileMakeExactlyTwoRecordsThatReadBack) {
    const QString path = home.file(QStringLiteral("debug.dat"));
    ASSERT_FALSE(QFile::exists(path));
    ASSERT_TRUE(AppendDebugRecord(path, sampleRecord(1)));
    ASSERT_TRUE(AppendDebugRecord(path, sampleRecord(50)));
    // Two records of 112 bytes and nothing else: a new file gets no header, and the second append
    // leaves the first record untouched.
    EXPECT_EQ(QFileInfo(path).size(), 224);
    const auto contents = ReadDebugFile(path);
    ASSERT_TRUE(contents);
    ASSERT_EQ(contents->records.size(), 2u);
    EXPECT_EQ(contents->records[0], sampleRecord(1));
    EXPECT_EQ(contents->records[1], sampleRecord(50));
    EXPECT_EQ(contents->trailingBytes, 0);
}

TEST_F(DebugFileTest, AnAppendThatCannotOpenTheFileFails) {
    // A folder in the file's place: the file cannot be opened for appending.
    ASSERT_TRUE(QDir(home.dir()).mkdir(QStringLiteral("debug.dat")));
    EXPECT_FALSE(AppendDebugRecord(home.file(QStringLiteral("debug.dat")), sampleRecord(1)));
    // The parent folder is missing here, and appending reports failure instead of creating it.
    EXPECT_FALSE(AppendDebugRecord(home.file(QStringLiteral("missing/debug.dat")), sampleRecord(1)));
}

TEST(DebugFileRead, WholeRecordsComeBackAndATrailingPartIsCounted) {
    struct Case {
        int records;
        int extra;
    };
    // The extra bytes cover none, part of a record, and 111, one byte short of a whole record. An
    // empty input and one holding nothing but a partial record are valid and give no records. The
    // case of 5000 records is 560000 bytes long, enough to need more than one small read.
    for (const Case c : {Case{0, 0}, Case{0, 50}, Case{3, 50}, Case{3, 0}, Case{5000, 111}}) {
        QByteArray bytes;
        for (int i = 0; i < c.records; ++i)
            bytes += sampleRecord(i).encode();
        bytes += QByteArray(c.extra, '\x7f');
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        const SDebugFileContents contents = ReadDebugRecords(in);
        ASSERT_EQ(contents.records.size(), static_cast<std::size_t>(c.records)) << c.records;
        EXPECT_EQ(contents.trailingBytes, c.extra);
        // back() on an empty vector is undefined, so the last record is compared only if there is
        // one.
        if (c.records > 0) {
            EXPECT_EQ(contents.records.back(), sampleRecord(c.records - 1));
        }
    }
    EXPECT_FALSE(ReadDebugFile(QStringLiteral("/nonexistent/debug.dat")));
}

// A planted file beyond the limit (sparse, nothing written) is refused before a byte is read.
TEST_F(DebugFileTest, AFileLargerThanTheLimitIsRefusedWithTheReason) {
    const QString path = home.file(QStringLiteral("debug.dat"));
    // One byte over the limit checks the boundary, and 2 GiB checks a size that no longer fits a
    // signed 32-bit number. The cast before the shift keeps the shift itself in 64 bits.
    for (const qint64 size : {kMaxDebugFileBytes + 1, qint64(2) << 30}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(file.resize(size));
        // Closed before reading, so that ReadDebugFile opens a file whose size is settled.
        file.close();
        const auto contents = ReadDebugFile(path);
        ASSERT_FALSE(contents) << size;
        EXPECT_TRUE(contents.error().contains(QStringLiteral("larger than")))
            << contents.error().toStdString();
    }
    // At the limit the file is read, every whole record of it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_TRUE(file.resize(kMaxDebugFileBytes));
    file.close();
    const auto contents = ReadDebugFile(path);
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->records.size(), static_cast<std::size_t>(kMaxDebugFileBytes / SDebugRecord::kSize));
    // The limit need not be a multiple of 112. Whatever is left over after the last whole record
    // is reported as trailing bytes, as for a shorter file.
    EXPECT_EQ(contents->trailingBytes, kMaxDebugFileBytes % SDebugRecord::kSize);
}

TEST(ErrorStatisticsTable, HeadersAreExactAndTheDiagnosticOnesSkipNine) {
    const QStringList& h = ErrorStatistics::Headers();
    // The thirty columns are an untitled one for the row number, then date, time and ID, twelve
    // port errors from 4, ten diagnostic values from 16 and four untitled ones. The diagnostic
    // titles go from 8 straight to 10, so a title's number cannot be used to compute its column.
    ASSERT_EQ(h.size(), 30);
    EXPECT_EQ(h[0], QString());
    EXPECT_EQ(h[1], QStringLiteral("Date"));
    EXPECT_EQ(h[3], QStringLiteral("ID"));
    EXPECT_EQ(h[4], QStringLiteral("1. BREAK"));
    EXPECT_EQ(h[13], QStringLiteral("10.RXPARITY"));
    EXPECT_EQ(h[15], QStringLiteral("12.TIMEOUT"));
    EXPECT_EQ(h[16], QStringLiteral("1. KadrErr"));
    EXPECT_EQ(h[23], QStringLiteral("8. NErrorsClearDTR"));
    EXPECT_EQ(h[24], QStringLiteral("10.NumFrames"));
    EXPECT_EQ(h[25], QStringLiteral("11.WasPreparedValues"));
    for (int i = 26; i < 30; ++i)
        EXPECT_TRUE(h[i].isEmpty()) << i;
}

TEST(ErrorStatisticsTable, CellsFollowTheLocaleAndABadDateShowsAsInvalid) {
    // The locale is shared by the whole process, so the test sets it explicitly and resets it at
    // the end to keep later tests independent of it.
    AppLocale::set(QLocale(QLocale::Russian, QLocale::Russia));
    QStringList cells = ErrorStatistics::RecordCells(sampleRecord(0), QStringLiteral("?"));
    // The cells leave out the row number, so cell i belongs under header i + 1: cell 3 is the
    // first port error, cell 15 the first diagnostic value.
    ASSERT_EQ(cells.size(), 25);
    EXPECT_EQ(cells[0], QStringLiteral("18.12.2026"));
    EXPECT_EQ(cells[1], QStringLiteral("14:03:45"));
    EXPECT_EQ(cells[2], QStringLiteral("12345"));
    EXPECT_EQ(cells[3], QStringLiteral("0"));
    EXPECT_EQ(cells[14], QStringLiteral("11"));
    EXPECT_EQ(cells[15], QStringLiteral("100"));
    EXPECT_EQ(cells[24], QStringLiteral("109"));

    AppLocale::set(QLocale(QLocale::English, QLocale::UnitedStates));
    cells = ErrorStatistics::RecordCells(sampleRecord(0), QStringLiteral("?"));
    EXPECT_EQ(cells[0], QStringLiteral("12/18/26"));
    EXPECT_TRUE(cells[1].startsWith(QStringLiteral("2:03:45"))) << cells[1].toStdString();

    // Each pair spoils one half and keeps the other valid. A time must be a fraction of a day from
    // 0 up to but not including 1, so 1.0 is as invalid as -0.25 or NaN.
    for (const auto& [date, time] : {std::pair{std::nan(""), 0.5},
                                     {1e300, 0.5},
                                     {-1e300, 0.5},
                                     {std::numeric_limits<double>::infinity(), 0.5},
                                     {46374.0, std::nan("")},
                                     {46374.0, 1.0},
                                     {46374.0, -0.25}}) {
        SDebugRecord r = sampleRecord(0);
        r.Date = date;
        r.Time = time;
        cells = ErrorStatistics::RecordCells(r, QStringLiteral("?"));
        // Works out from the inputs which half is bad. The bound of 1e7 merely separates the
        // ordinary day 46374 from the values of 1e300. Exactly one of the two cells must show the
        // placeholder, and the ID must still be shown.
        const bool dateBad = !std::isfinite(date) || std::fabs(date) > 1e7;
        EXPECT_EQ(cells[0] == QStringLiteral("?"), dateBad) << date;
        EXPECT_EQ(cells[1] == QStringLiteral("?"), !dateBad) << time;
        EXPECT_EQ(cells[2], QStringLiteral("12345"));
    }
    AppLocale::reset();
}

TEST(ErrorStatisticsTable, CsvHasTheHeaderRowAndOneNumberedLinePerRecord) {
    AppLocale::set(QLocale(QLocale::Russian, QLocale::Russia));
    const std::vector<SDebugRecord> records{sampleRecord(0), sampleRecord(7)};
    QByteArray csv;
    QBuffer out(&csv);
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(ErrorStatistics::WriteCsv(out, records, QStringLiteral("?")));
    const QList<QByteArray> lines = csv.split('\n');
    ASSERT_EQ(lines.size(), 4); // three lines and the empty rest after the last CRLF
    EXPECT_TRUE(lines[0].startsWith("N,Date,Time,ID,1. BREAK,")) << lines[0].toStdString();
    // The four untitled columns at the end of the table are not exported, so the header row stops
    // at the last diagnostic value.
    EXPECT_TRUE(lines[0].endsWith("11.WasPreparedValues\r"));
    EXPECT_TRUE(lines[1].startsWith("1,18.12.2026,14:03:45,12345,0,1,")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("2,18.12.2026,14:03:45,12345,7,8,")) << lines[2].toStdString();
    // 25 commas separate 26 fields, the line number and the 25 cells. None of the values may
    // therefore contain a comma under this locale.
    EXPECT_EQ(lines[2].count(','), 25);
    AppLocale::reset();
}
