// momentrix-cli debugdat: the statistics table of a debug.dat as text, CSV and JSON.
#include "core/diagnostics/debugrecord.h"

#include "support/temphome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// Writes encoded debug records to a debug.dat in the temporary home, runs momentrix-cli debugdat
// on it and checks the table printed on standard output. The same two records and leftover bytes
// go through the text, CSV and JSON forms, so the three can be compared with each other. Remarks
// about the file are expected on standard error, apart from the table.
struct SCliRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Puts "debugdat" before the arguments and runs under a Russian locale, so output that followed
// the locale would show. The wait is checked with EXPECT because a fatal ASSERT cannot be used in
// a function that returns a value.
SCliRun runCli(const QStringList& args) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("ru_RU.UTF-8"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("ru_RU.UTF-8"));
    process.setProcessEnvironment(env);
    process.start(BuildDir() + QStringLiteral("/momentrix-cli"),
                  QStringList{QStringLiteral("debugdat")} + args);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

QByteArray twoRecordsAndAPart() {
    SDebugRecord a;
    a.Date = 46374;
    // The time is a fraction of a day: 0.5859375 * 86400 = 50625 s, which is 14:03:45. The date
    // 46374 is printed as 18.12.2026.
    a.Time = 0.5859375;
    a.SensorID = 12345;
    a.PortErrors.values[0] = 3;
    a.DiagnInfo.KadrErr = 17;
    a.DiagnInfo.WasPreparedValues = 900;
    // The second record repeats the first except for its ID and a date that is not a number, so
    // its row must still show a good time.
    SDebugRecord b = a;
    b.SensorID = 2412;
    b.Date = std::nan("");
    // The 50 extra bytes stand for a record cut short; they must be reported but give no row.
    return a.encode() + b.encode() + QByteArray(50, '\1');
}

using DebugDatCli = CTempHomeTest;

} // namespace

TEST_F(DebugDatCli, PrintsTheTableWithNumberedRowsAndIgnoresTheTrailingPart) {
    home.write(QStringLiteral("debug.dat"), twoRecordsAndAPart());
    const SCliRun run = runCli({home.file(QStringLiteral("debug.dat"))});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QList<QByteArray> lines = run.out.split('\n');
    // The heading, two rows and the empty piece after the last newline; a row made from the
    // leftover bytes would give five.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("N\tDate\tTime\tID\t1. BREAK\t")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("1\t18.12.2026\t14:03:45\t12345\t3\t")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith("\t900"));
    EXPECT_TRUE(lines[2].startsWith("2\tinvalid date\t14:03:45\t2412\t")) << lines[2].toStdString();
    EXPECT_TRUE(run.err.contains("50 trailing bytes"));
}

TEST_F(DebugDatCli, AnInvalidDateAndAnInvalidTimeAreNamedApartInEnglish) {
    SDebugRecord a;
    a.Date = 46374;
    a.Time = 1.5; // no time of day
    SDebugRecord b;
    b.Date = 1e300; // no calendar day
    b.Time = 0.5;
    home.write(QStringLiteral("debug.dat"), a.encode() + b.encode());
    const SCliRun run = runCli({home.file(QStringLiteral("debug.dat"))});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QList<QByteArray> lines = run.out.split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[1].startsWith("1\t18.12.2026\tinvalid time\t")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("2\tinvalid date\t12:00:00\t")) << lines[2].toStdString();
    // The Russian word for "invalid" begins with these letters, so none of the lines may contain
    // them despite the Russian locale.
    for (const QByteArray& line : lines)
        EXPECT_FALSE(QString::fromUtf8(line).contains(QStringLiteral("невер"))) << line.toStdString();
}

TEST_F(DebugDatCli, CsvAndJsonCarryTheSameRecords) {
    home.write(QStringLiteral("debug.dat"), twoRecordsAndAPart());
    SCliRun run = runCli({home.file(QStringLiteral("debug.dat")), QStringLiteral("--csv")});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.startsWith("N,Date,Time,ID,"));
    // Searching from the line break on also proves that the CSV heading ends with CR LF.
    EXPECT_TRUE(run.out.contains("\r\n1,18.12.2026,14:03:45,12345,3,"));

    // The option comes before the file here and after it in the CSV run; both orders must work.
    run = runCli({QStringLiteral("--json"), home.file(QStringLiteral("debug.dat"))});
    ASSERT_EQ(run.exitCode, 0);
    const QJsonObject root = QJsonDocument::fromJson(run.out).object();
    EXPECT_EQ(root[QStringLiteral("trailingBytes")].toInt(), 50);
    const QJsonArray records = root[QStringLiteral("records")].toArray();
    ASSERT_EQ(records.size(), 2);
    const QJsonObject first = records[0].toObject();
    EXPECT_EQ(first[QStringLiteral("SensorID")].toInt(), 12345);
    // JSON carries the stored day number, not the formatted date.
    EXPECT_EQ(first[QStringLiteral("Date")].toDouble(), 46374.0);
    EXPECT_EQ(first[QStringLiteral("PortErrors")].toObject()[QStringLiteral("BREAK")].toInt(), 3);
    EXPECT_EQ(first[QStringLiteral("DiagnInfo")].toObject()[QStringLiteral("KadrErr")].toInt(), 17);
    // JSON has no way to write NaN, so the date that the text table calls invalid becomes null.
    EXPECT_TRUE(records[1].toObject()[QStringLiteral("Date")].isNull());
}

TEST_F(DebugDatCli, AMissingFileFailsAndBadArgumentsAreUsage) {
    // Code 1 means that the file could not be read; code 2 that the arguments are wrong: no file,
    // two files, or an unknown option.
    EXPECT_EQ(runCli({home.file(QStringLiteral("none.dat"))}).exitCode, 1);
    EXPECT_EQ(runCli({}).exitCode, 2);
    EXPECT_EQ(runCli({QStringLiteral("a.dat"), QStringLiteral("b.dat")}).exitCode, 2);
    EXPECT_EQ(runCli({QStringLiteral("--xml"), QStringLiteral("a.dat")}).exitCode, 2);
}
