/*
 * Covers the plain text export of a one-sensor experiment from single row to finished file.
 * TextExportRow and TextExportHeader are checked directly, WriteTextExport through an in-memory
 * buffer, and ExportText through files in a temporary home. The header's date and time follow the
 * locale while the numbers in the rows keep a decimal point. Expected texts are written out in
 * full because column widths and line counts are part of the format.
 */
#include "core/datafile/textexport.h"

#include "core/platform/applocale.h"
#include "core/platform/oledate.h"
#include "datafile_fixture.h"
#include "support/temphome.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

namespace {

// Holds eight line ends. With the START, date and time lines in front of it they make the eleven
// header lines counted in the tests below.
const QByteArray kHeaderTail = "\nTime   = [sec]\nTorque = [Nm]\nSpeed = [rpm]\n\n\n"
                               " Time,sec  Moment,Nm  Freq,ob/min  Power, watt  \n\n";

QByteArray exported(const SExperimentData& data) {
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    EXPECT_TRUE(WriteTextExport(out, FromOleDate(data.header.StartTime), data));
    return bytes;
}

} // namespace

class TextExportTest : public CTempHomeTest {};

TEST(TextExportRowTest, RowOfTheExamplePoint) {
    const QByteArray row = TextExportRow(2.5f, 12.5f, 150.0f, 196.3f);
    // The columns are 8, 10, 12 and 14 characters wide, 44 together. The row carries no line end
    // of its own.
    EXPECT_EQ(row.size(), 44);
    EXPECT_EQ(row.toStdString(), "   2.500      12.5       150.0         196.3");
}

TEST_F(TextExportTest, EmptyChartGivesTheElevenHeaderLines) {
    SExperimentData data;
    // The fraction 0.5859375 of 86400 s is 50625 s, which is 14:03:45. It is exact in binary, so
    // no rounding can shift the second.
    data.header.StartTime = 46374.5859375; // 18.12.2026 14:03:45
    const QString path = home.file(QStringLiteral("empty.txt"));
    ASSERT_TRUE(ExportText(path, data));
    const QByteArray expected = "START: \ndate:18.12.2026\ntime:14:03:45\n" + kHeaderTail;
    EXPECT_EQ(home.read(QStringLiteral("empty.txt")).toStdString(), expected.toStdString());
}

TEST_F(TextExportTest, RowsUseAPointUnderADecimalCommaLocale) {
    // The fixture's locale must really use a comma, or the test would pass without proving
    // anything.
    ASSERT_EQ(AppLocale::decimalSeparator(), QLatin1Char(','));
    SExperimentData data = SampleExperiment(0);
    data.series[ChartSeries::kTorque].append(2.5, 12.5);
    data.series[ChartSeries::kSpeed].append(2.5, 150.0);
    data.series[ChartSeries::kPower].append(2.5, 196.3);
    // Three edge cases in one row: a small negative keeps its sign as -0.0, eight digits before
    // the point still fit their column, and 0.05 rounds up to 0.1.
    data.series[ChartSeries::kTorque].append(3.0, -0.04);
    data.series[ChartSeries::kSpeed].append(3.0, 12345678.0);
    data.series[ChartSeries::kPower].append(3.0, 0.05);
    const QString path = home.file(QStringLiteral("comma.txt"));
    ASSERT_TRUE(ExportText(path, data));
    const QByteArray expected = "START: \ndate:18.12.2026\ntime:14:03:45\n" + kHeaderTail +
                                "   2.500      12.5       150.0         196.3\n"
                                "   3.000      -0.0  12345678.0           0.1\n";
    const QByteArray bytes = home.read(QStringLiteral("comma.txt"));
    EXPECT_EQ(bytes.toStdString(), expected.toStdString());
    EXPECT_FALSE(bytes.contains('\r'));
}

TEST_F(TextExportTest, HeaderDateAndTimeFollowTheLocale) {
    AppLocale::set(QLocale(QLocale::English, QLocale::UnitedStates));
    const QByteArray header = TextExportHeader(QDateTime(QDate(2026, 12, 18), QTime(14, 3, 45)));
    EXPECT_EQ(header.toStdString(),
              ("START: \ndate:12/18/26\ntime:2:03:45 PM\n" + kHeaderTail).toStdString());
}

TEST_F(TextExportTest, ValuesAreReducedToThirtyTwoBitsFirst) {
    // 12.25000001 as a double prints 12.3; as a float it is exactly 12.25, a tie that rounds to 12.2.
    SExperimentData data;
    data.series[ChartSeries::kTorque].append(1.00049999, 12.25000001);
    data.series[ChartSeries::kSpeed].append(1.0, 0.0);
    data.series[ChartSeries::kPower].append(1.0, 0.0);
    const QByteArray bytes = exported(data);
    EXPECT_TRUE(bytes.endsWith("   1.000      12.2         0.0           0.0\n")) << bytes.toStdString();
}

TEST_F(TextExportTest, OnlySlotZeroIsExportedAndShorterSeriesAreNotReadPast) {
    SExperimentData data = SampleExperiment(6);
    data.series[ChartSeries::kTorque + 1].append(9.0, 9.0); // another slot: ignored
    // Each series stores time and value alternately, so eight numbers are four points. The row
    // count is that of the shortest of the three series: 4 here, and 0 once speed is cleared,
    // which leaves the header alone.
    data.series[ChartSeries::kPower].xy.resize(2 * 4);      // power shorter than torque
    const QByteArray bytes = exported(data);
    EXPECT_EQ(TextExportRowCount(data), 4u);
    EXPECT_EQ(bytes.count('\n'), 11 + 4);
    EXPECT_FALSE(bytes.contains("9.000"));
    data.series[ChartSeries::kSpeed].xy.clear();
    EXPECT_EQ(exported(data).count('\n'), 11);
}

TEST_F(TextExportTest, FailedExportKeepsThePreviousFile) {
    home.write(QStringLiteral("old.txt"), "previous");
    int calls = 0;
    // The callback returns false on its second call, which cancels the export. The experiment is
    // large so that progress is reported at least twice; a short one could finish before the
    // cancel.
    const CStatus status = ExportText(home.file(QStringLiteral("old.txt")), SampleExperiment(50000),
                                      [&](qint64 done, qint64 total) {
                                          EXPECT_LE(done, total);
                                          return ++calls < 2;
                                      });
    EXPECT_FALSE(status);
    EXPECT_EQ(home.read(QStringLiteral("old.txt")), QByteArray("previous"));
    // Hidden files are listed as well, so a temporary file left behind by the cancelled export
    // would show up here.
    EXPECT_EQ(QDir(home.dir()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("old.txt")});
    EXPECT_FALSE(ExportText(home.file(QStringLiteral("no/dir/x.txt")), SampleExperiment(1)));
}
