/*
 * Runs the built momentrix-cli as a child process and checks its "tzu" subcommands by exit code,
 * output streams and written files. Before each test the fixture saves one synthetic experiment as
 * exp.tzu in a temporary home, so the expected texts and counts derive from experiment() and
 * sensorRecord(). Tests of broken input work on cut copies or other files and leave exp.tzu as it
 * is. The exit codes follow one scheme: 0 for success, 1 for a file that cannot be read whole or
 * written, 2 for a bad command line.
 */
#include "core/datafile/datafile.h"
#include "core/datafile/textexport.h"
#include "core/platform/cp1251.h"

#include "support/temphome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// The streams are kept as raw bytes, so tests can compare them with files exactly and decode UTF-8
// only where they look for text.
struct SCliRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the CLI to its end and collects both streams. The default locale writes decimals with a
// comma, so a test that expects 0.5 also shows that the output does not follow the environment.
SCliRun runCli(const QStringList& args, const QByteArray& locale = "ru_RU.UTF-8") {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides LANG and the other LC_ variables, so a setting inherited from the machine
    // cannot change the result.
    env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
    env.insert(QStringLiteral("LANG"), QString::fromLatin1(locale));
    process.setProcessEnvironment(env);
    process.start(BuildDir() + QStringLiteral("/momentrix-cli"), args);
    // The exit code and the streams are complete only once the process has ended, so the wait
    // comes before they are read.
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

SSensorInfo sensorRecord() {
    SSensorInfo s;
    s.SensorID = 2412;
    s.RatedValue = 2500.0f;
    s.AdcFullScale = 3837;
    s.setTypeName(QStringLiteral("РВ31"));
    s.AccuracyClass = 0.1f;
    s.TempCoefGain = 0.00044f;
    s.setQuantityName(QStringLiteral("Крутящий момент"));
    s.setUnitText(QStringLiteral("Нм"));
    s.UnitScale = 1;
    return s;
}

SExperimentData experiment() {
    SExperimentData data;
    // The value is exact in binary: 0.5859375 is 75/128, and times 86400 it gives 50625 s, that is
    // 14:03:45. Tests may therefore compare it for equality.
    data.header.StartTime = 46374.5859375; // 18.12.2026 14:03:45
    data.header.SampleInterval = 0.5f;
    data.sensor = sensorRecord();
    // Series that stay empty get a title too; the CSV test relies on their being left out
    // nonetheless.
    for (int i = 0; i < ChartSeries::kCount; ++i)
        data.series[i].title = QStringLiteral("Серия %1").arg(i);
    // Times run from 0.5 to 0.5 + 0.1 * 99 = 10.4. These ends and the count of 100 recur in the
    // expected texts.
    for (int j = 0; j < 100; ++j) {
        data.series[ChartSeries::kTorque].append(0.5 + 0.1 * j, 12.5 + j);
        data.series[ChartSeries::kPower].append(0.5 + 0.1 * j, 196.3 * j);
        data.series[ChartSeries::kSpeed].append(0.5 + 0.1 * j, 150.0);
    }
    // A title with a comma and a single point: the CSV has to quote the title and leave the cells
    // below the first row blank.
    data.series[ChartSeries::kSpeed + 1].title = QStringLiteral("a,b");
    data.series[ChartSeries::kSpeed + 1].append(2.0, 0.1);
    return data;
}

} // namespace

class TzuCommandTest : public CTempHomeTest {
protected:
    // A failed ASSERT in SetUp keeps the test body from running without its file.
    void SetUp() override {
        path = home.file(QStringLiteral("exp.tzu"));
        ASSERT_TRUE(SaveDataFile(path, experiment(), sensorRecord()));
    }
    QString path;
};

TEST_F(TzuCommandTest, InfoJsonDescribesHeaderSensorAndSeries) {
    const SCliRun run =
        runCli({QStringLiteral("tzu"), QStringLiteral("info"), path, QStringLiteral("--json")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QJsonParseError error;
    const QJsonObject root = QJsonDocument::fromJson(run.out, &error).object();
    // Checked before any field is read: a missing key reads as 0 or an empty string, so broken
    // JSON would otherwise show up as a row of misleading mismatches.
    ASSERT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
    EXPECT_EQ(root[QStringLiteral("StartTime")].toDouble(), 46374.5859375);
    EXPECT_EQ(root[QStringLiteral("Version")].toInt(), 1);
    EXPECT_EQ(root[QStringLiteral("SampleInterval")].toDouble(), 0.5);
    const QJsonObject sensor = root[QStringLiteral("Sensor")].toObject();
    EXPECT_EQ(sensor[QStringLiteral("SensorID")].toInt(), 2412);
    EXPECT_EQ(sensor[QStringLiteral("TypeName")].toString(), QStringLiteral("РВ31"));
    // The expected value is the double nearest 0.00044, not the stored float widened to double,
    // which differs in the later digits. The JSON has to carry the float's short decimal form.
    EXPECT_EQ(sensor[QStringLiteral("TempCoefGain")].toDouble(), 0.00044);
    EXPECT_EQ(sensor[QStringLiteral("UnitText")].toString(), QStringLiteral("Нм"));
    const QJsonArray series = root[QStringLiteral("Series")].toArray();
    ASSERT_EQ(series.size(), 13);
    const QJsonObject torque = series[0].toObject();
    EXPECT_EQ(torque[QStringLiteral("index")].toInt(), 0);
    EXPECT_EQ(torque[QStringLiteral("title")].toString(), QStringLiteral("Серия 0"));
    EXPECT_EQ(torque[QStringLiteral("count")].toInt(), 100);
    EXPECT_EQ(torque[QStringLiteral("first")].toDouble(), 0.5);
    EXPECT_EQ(torque[QStringLiteral("last")].toDouble(), 10.4);
    const QJsonObject marker = series[12].toObject();
    EXPECT_EQ(marker[QStringLiteral("count")].toInt(), 0);
    // isNull is true for a null that is present, not for a missing key, so "first" must be written
    // even for a series without points.
    EXPECT_TRUE(marker[QStringLiteral("first")].isNull());
}

TEST_F(TzuCommandTest, InfoTextListsTheSeries) {
    const SCliRun run = runCli({QStringLiteral("tzu"), QStringLiteral("info"), path});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString text = QString::fromUtf8(run.out);
    EXPECT_TRUE(text.contains(QStringLiteral("Version: 1"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("SensorID: 2412")));
    EXPECT_TRUE(text.contains(QStringLiteral("2026-12-18T14:03:45")));
    // The spaces are part of the check: index, count, first and last time stand right-aligned in
    // fixed columns, followed by the title.
    EXPECT_TRUE(text.contains(QStringLiteral("      0        100          0.5         10.4  Серия 0")));
    EXPECT_TRUE(text.contains(QStringLiteral("Load: complete")));
}

TEST_F(TzuCommandTest, ExportIsByteIdenticalToTheProgramsExport) {
    const QString out = home.file(QStringLiteral("out.txt"));
    const SCliRun run = runCli({QStringLiteral("tzu"), QStringLiteral("export"), path, out});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // What the program writes for the same experiment once opened (points widened and reduced again).
    const QString mine = home.file(QStringLiteral("mine.txt"));
    ASSERT_TRUE(ExportText(mine, LoadDataFile(path)->data));
    const QByteArray bytes = home.read(QStringLiteral("out.txt"));
    EXPECT_EQ(bytes, home.read(QStringLiteral("mine.txt")));
    EXPECT_TRUE(bytes.startsWith("START: \ndate:18.12.2026\ntime:14:03:45\n"));
    // One line for each of the 100 sample times, plus 11 others.
    EXPECT_EQ(bytes.count('\n'), 11 + 100);
}

TEST_F(TzuCommandTest, CsvHasTitlesAndOneTimeColumnPerSeries) {
    const SCliRun run = runCli({QStringLiteral("tzu"), QStringLiteral("csv"), path});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Lines end in CR LF. Splitting at LF leaves the CR on each piece, hence the \r in the
    // expected strings.
    const QList<QByteArray> lines = run.out.split('\n');
    ASSERT_GE(lines.size(), 3);
    // Only series with points appear: 0, 4, 8 and 9 of the 13. Both header cells of the title with
    // the comma are quoted.
    EXPECT_EQ(QString::fromUtf8(lines[0]),
              QStringLiteral(
                  "Серия 0 time,Серия 0,Серия 4 time,Серия 4,Серия 8 time,Серия 8,\"a,b time\",\"a,b\"\r"));
    EXPECT_EQ(lines[1].toStdString(), "0.5,12.5,0.5,0,0.5,150,2,0.1\r");
    // Series 9 has run out after one point; its two cells are empty but their commas stay, so the
    // number of columns does not change.
    EXPECT_EQ(lines[2].toStdString(), "0.6,13.5,0.6,196.3,0.6,150,,\r");
    EXPECT_EQ(run.out.count('\n'), 101);

    const QString out = home.file(QStringLiteral("out.csv"));
    ASSERT_EQ(runCli({QStringLiteral("tzu"), QStringLiteral("csv"), path, out}).exitCode, 0);
    EXPECT_EQ(home.read(QStringLiteral("out.csv")), run.out);
}

TEST_F(TzuCommandTest, CsvForALocaleIsTheSpreadsheetForm) {
    // Where the decimal sign is a comma, semicolons separate the cells. The process runs under
    // ru_RU in both cases, so the en_US row shows that --locale decides and not the environment.
    const struct {
        const char* locale;
        const char* row;
    } cases[] = {
        {"ru_RU", "0,5;12,5;0,5;0;0,5;150;2;0,1\r"},
        {"en_US", "0.5,12.5,0.5,0,0.5,150,2,0.1\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const QString out = home.file(QStringLiteral("out.csv"));
        const SCliRun run = runCli({QStringLiteral("tzu"), QStringLiteral("csv"), path, out,
                                    QStringLiteral("--locale"), QString::fromLatin1(c.locale)});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QByteArray bytes = home.read(QStringLiteral("out.csv"));
        // The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding of the
        // Cyrillic titles.
        ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
        // value(1) is the first data row, and an empty array if there is none, so a missing row
        // fails the comparison instead of crashing.
        EXPECT_EQ(bytes.split('\n').value(1).toStdString(), c.row);
    }
    // An option without its value and a name that is no locale are both usage errors, hence 2 and
    // not 1.
    EXPECT_EQ(
        runCli({QStringLiteral("tzu"), QStringLiteral("csv"), path, QStringLiteral("--locale")}).exitCode, 2);
    const SCliRun unknown = runCli({QStringLiteral("tzu"), QStringLiteral("csv"), path,
                                    QStringLiteral("--locale"), QStringLiteral("xx_bogus")});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.err.contains("unknown locale")) << unknown.err.toStdString();
}

TEST_F(TzuCommandTest, ShortFileIsReadAsFarAsItGoes) {
    QByteArray bytes = home.read(QStringLiteral("exp.tzu"));
    // The cut falls inside the point data: after 16 + 212 + 19 = 247 bytes come ten whole points
    // of 8 bytes and 3 bytes of the eleventh. The count of 10 below shows that the partial point
    // is dropped.
    home.write(QStringLiteral("cut.tzu"), bytes.left(16 + 212 + 19 + 8 * 10 + 3));
    const SCliRun run = runCli({QStringLiteral("tzu"), QStringLiteral("info"),
                                home.file(QStringLiteral("cut.tzu")), QStringLiteral("--json")});
    // What was read is printed; the status says the file is not whole.
    ASSERT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("incomplete data file")) << run.err.toStdString();
    const QJsonObject root = QJsonDocument::fromJson(run.out).object();
    EXPECT_FALSE(root[QStringLiteral("Complete")].toBool());
    EXPECT_EQ(root[QStringLiteral("Series")].toArray()[0].toObject()[QStringLiteral("count")].toInt(), 10);
}

TEST_F(TzuCommandTest, EveryCommandFailsForAFileThatIsNoDataFileOrEndsEarly) {
    home.write(QStringLiteral("text.tzu"), QByteArray("Plain text, no measurement at all.\n"));
    home.write(QStringLiteral("empty.tzu"), QByteArray());
    // Only the last five bytes are missing, so nearly everything can be read; the commands must
    // fail all the same.
    home.write(QStringLiteral("cut.tzu"), home.read(QStringLiteral("exp.tzu")).chopped(5));
    const std::pair<const char*, const char*> files[] = {{"text.tzu", "not a data file"},
                                                         {"empty.tzu", "not a data file"},
                                                         {"cut.tzu", "incomplete data file"}};
    // Three files times five commands: each pairing has to end with 1 and name the cause on
    // standard error.
    for (const auto& [name, said] : files) {
        const QString file = home.file(QString::fromLatin1(name));
        const QStringList commands[] = {
            {QStringLiteral("tzu"), QStringLiteral("info"), file},
            {QStringLiteral("tzu"), QStringLiteral("info"), file, QStringLiteral("--json")},
            {QStringLiteral("tzu"), QStringLiteral("export"), file, home.file(QStringLiteral("out.txt"))},
            {QStringLiteral("tzu"), QStringLiteral("csv"), file, home.file(QStringLiteral("out.csv"))},
            {QStringLiteral("tzu"), QStringLiteral("hdf5"), file, home.file(QStringLiteral("out.h5"))},
        };
        for (const QStringList& command : commands) {
            const SCliRun run = runCli(command);
            EXPECT_EQ(run.exitCode, 1) << command.join(' ').toStdString();
            EXPECT_TRUE(run.err.contains(said))
                << command.join(' ').toStdString() << ": " << run.err.toStdString();
        }
    }
    // info still prints what it read.
    const SCliRun info =
        runCli({QStringLiteral("tzu"), QStringLiteral("info"), home.file(QStringLiteral("text.tzu"))});
    EXPECT_TRUE(info.out.contains("Load:")) << info.out.toStdString();
}

TEST_F(TzuCommandTest, FailuresHaveExitCodes) {
    EXPECT_EQ(runCli({QStringLiteral("tzu"), QStringLiteral("info"), home.file(QStringLiteral("none.tzu"))})
                  .exitCode,
              1);
    // The input is good here; the output cannot be created because its folder does not exist.
    EXPECT_EQ(runCli({QStringLiteral("tzu"), QStringLiteral("export"), path,
                      home.file(QStringLiteral("no/dir/x.txt"))})
                  .exitCode,
              1);
    // An unknown subcommand and a missing file name are faults of the command line, not of a file.
    EXPECT_EQ(runCli({QStringLiteral("tzu"), QStringLiteral("bogus")}).exitCode, 2);
    EXPECT_EQ(runCli({QStringLiteral("tzu"), QStringLiteral("info")}).exitCode, 2);
}
