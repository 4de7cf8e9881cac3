/*
 * Runs the command-line tool's sensor commands as a separate process and checks exit codes,
 * printed output and the sensor files left in the temporary program folder. Records cross the
 * process boundary both ways: some tests encode a record here and let the tool read it, others let
 * the tool write one and read it back through CSensorParams. That works only because both
 * processes use the same folder. The expected exit codes are 0 for success, 1 for a well-formed
 * request that fails and 2 for a usage error.
 */
#include "core/sensors/sensorparams.h"
#include "support/clirun.h"
#include "support/temphome.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <limits>

namespace {

// Output that isn't a JSON object gives an empty object instead of an error, so a missing key
// reads as false, 0 or an empty string. Checks that expect false therefore pass true as the
// default, or they would also pass on no output at all.
QJsonObject JsonOf(const SCliRun& run) {
    return QJsonDocument::fromJson(run.out.toUtf8()).object();
}

// Runs the built tool; the program directory is the test's CTempHome (MOMENTRIX_HOME is inherited).
SCliRun cli(const QStringList& args) {
    return RunCli(QStringList{QStringLiteral("sensor")} + args);
}

class CliSensorTest : public CTempHomeTest {};

} // namespace

TEST_F(CliSensorTest, DecodeGivesTheRecordBuiltFromTheId) {
    const SCliRun run = cli({QStringLiteral("decode"), QStringLiteral("12345"), QStringLiteral("--json")});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString();
    const QJsonObject o = JsonOf(run);
    EXPECT_TRUE(o[QStringLiteral("Valid")].toBool());
    EXPECT_EQ(o[QStringLiteral("SensorID")].toInt(), 12345);
    EXPECT_EQ(o[QStringLiteral("TypeName")].toString(), QStringLiteral("Q63"));
    EXPECT_EQ(o[QStringLiteral("RatedValue")].toDouble(), 2000.0);
    // The last two digits of the ID: 12345 gives 45.
    EXPECT_EQ(o[QStringLiteral("WorksNumber")].toInt(), 45);
    EXPECT_EQ(o[QStringLiteral("UnitText")].toString(), QStringLiteral("Нм"));
    // 2000 / 3837 is about 0.52124. Both sides are narrowed to float because the record's field
    // has only that precision; compared as doubles, they could differ in the later digits.
    EXPECT_EQ(static_cast<float>(o[QStringLiteral("Coefficient")].toDouble()),
              static_cast<float>(2000.0 / 3837.0));
    // Pins the whole set of keys, so a field added to or dropped from the JSON fails here until
    // the count is updated.
    EXPECT_EQ(o.size(), 25); // 24 fields and Valid
}

TEST_F(CliSensorTest, DecodeOfAnInvalidIdSaysSo) {
    const SCliRun run = cli({QStringLiteral("decode"), QStringLiteral("10050"), QStringLiteral("--json")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(JsonOf(run)[QStringLiteral("Valid")].toBool(true));
    const SCliRun plain = cli({QStringLiteral("decode"), QStringLiteral("30111")});
    EXPECT_EQ(plain.exitCode, 1);
    // The plain form has to open with the verdict, ahead of any field.
    EXPECT_TRUE(plain.out.startsWith(QStringLiteral("Valid = no"))) << plain.out.toStdString();
}

TEST_F(CliSensorTest, LookupNamesTheStoreThatAnswered) {
    // Has to come before the first lookup, which expects its answer from this table.
    home.copyShipped(QStringLiteral("sensors.dat"));
    auto store = [](const SCliRun& run) { return JsonOf(run)[QStringLiteral("Store")].toString(); };
    const QStringList json{QStringLiteral("--json")};
    // A question only: asked twice, the table answers twice and no sensor file appears.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(store(cli(QStringList{QStringLiteral("lookup"), QStringLiteral("2412")} + json)),
                  QStringLiteral("table"));
    // Has to run before the export below, which creates such a file on purpose. A file left behind
    // by a lookup would also turn the second answer from "table" into "sensor file".
    EXPECT_TRUE(QDir(home.dir(), QStringLiteral("*.p")).entryList(QDir::Files).isEmpty());
    // A sensor file of the ID answers before the table.
    ASSERT_TRUE(CSensorParams().ExportTableEntry(2412));
    EXPECT_EQ(store(cli(QStringList{QStringLiteral("lookup"), QStringLiteral("2412")} + json)),
              QStringLiteral("sensor file"));
    // No sensor file or table entry answers for 3512, so its record is built from the ID itself.
    // 30111 can't be decoded either, which leaves "unknown".
    EXPECT_EQ(store(cli(QStringList{QStringLiteral("lookup"), QStringLiteral("3512")} + json)),
              QStringLiteral("decoded"));
    const SCliRun unknown = cli(QStringList{QStringLiteral("lookup"), QStringLiteral("30111")} + json);
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(store(unknown), QStringLiteral("unknown"));
    EXPECT_FALSE(JsonOf(unknown)[QStringLiteral("Found")].toBool(true));
    // A failed lookup still prints a record carrying the ID asked for, so a script has to go by
    // Found or the exit code, not by the presence of fields.
    EXPECT_EQ(JsonOf(unknown)[QStringLiteral("SensorID")].toInt(), 30111);
    EXPECT_EQ(JsonOf(unknown)[QStringLiteral("TypeName")].toString(), QStringLiteral("Unknown"));
}

TEST_F(CliSensorTest, ShowReadsASensorFile) {
    SSensorInfo r;
    CSensorParams::SetDefaults(r);
    r.SensorID = 5;
    // The nearest float below 1000, where neighbouring floats are about 0.00006 apart. Printing
    // six significant digits would give 1000, and printing the value widened to double would give
    // 999.99993896..., so the text check below catches both.
    r.RatedValue = 999.99994f;
    const auto bytes = r.encode();
    // The length is passed explicitly because the record is binary: a zero byte inside it must not
    // end the copy.
    home.write(QStringLiteral("five.p"), QByteArray(bytes.data(), 212));
    const SCliRun json =
        cli({QStringLiteral("show"), home.file(QStringLiteral("five.p")), QStringLiteral("--json")});
    ASSERT_EQ(json.exitCode, 0);
    EXPECT_TRUE(json.out.contains(QStringLiteral("\"RatedValue\": 999.99994"))) << json.out.toStdString();
    EXPECT_EQ(JsonOf(json)[QStringLiteral("Layout")].toInt(), 212);
    const SCliRun plain = cli({QStringLiteral("show"), home.file(QStringLiteral("five.p"))});
    EXPECT_TRUE(plain.out.contains(QStringLiteral("\nTypeName = Unknown\n"))) << plain.out.toStdString();

    // The first 88 bytes of the same record stand for the shorter layout. The tool reports which
    // layout it read, and the unit must still come out for the short one.
    home.write(QStringLiteral("old.p"), QByteArray(bytes.data(), 88));
    const SCliRun old =
        cli({QStringLiteral("show"), home.file(QStringLiteral("old.p")), QStringLiteral("--json")});
    EXPECT_EQ(JsonOf(old)[QStringLiteral("UnitText")].toString(), QStringLiteral("Нм"));
    EXPECT_EQ(JsonOf(old)[QStringLiteral("Layout")].toInt(), 88);

    // Ten bytes match neither the 212-byte nor the 88-byte layout. An unreadable file and a
    // missing one both fail with 1, not 2, since the command itself is well formed.
    home.write(QStringLiteral("bad.p"), QByteArray(10, 'x'));
    EXPECT_EQ(cli({QStringLiteral("show"), home.file(QStringLiteral("bad.p"))}).exitCode, 1);
    EXPECT_EQ(cli({QStringLiteral("show"), home.file(QStringLiteral("none.p"))}).exitCode, 1);
}

TEST_F(CliSensorTest, UsageErrors) {
    // In turn: no subcommand, a missing ID, an ID that isn't a number and an unknown subcommand.
    EXPECT_EQ(cli({}).exitCode, 2);
    EXPECT_EQ(cli({QStringLiteral("decode")}).exitCode, 2);
    EXPECT_EQ(cli({QStringLiteral("decode"), QStringLiteral("abc")}).exitCode, 2);
    EXPECT_EQ(cli({QStringLiteral("frobnicate"), QStringLiteral("1")}).exitCode, 2);
}

TEST_F(CliSensorTest, WriteCreatesASensorFileTheProgramFindsByItsId) {
    const SCliRun run = cli({QStringLiteral("write"), QStringLiteral("--id"), QStringLiteral("2412"),
                             QStringLiteral("--type"), QStringLiteral("РВ31"), QStringLiteral("--rated"),
                             QStringLiteral("2500"), QStringLiteral("--teeth"), QStringLiteral("20")});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString();
    // The file name is made of type, rated value and ID, and its path is the last thing printed;
    // trimming removes the line end first.
    EXPECT_TRUE(run.out.trimmed().endsWith(QStringLiteral("РВ31-2500 2412.p"))) << run.out.toStdString();
    SSensorInfo found;
    ASSERT_EQ(CSensorParams().FindSensorFile(2412, found), 2412);
    EXPECT_EQ(found.typeName(), QStringLiteral("РВ31"));
    EXPECT_FLOAT_EQ(found.RatedValue, 2500.0f);
    EXPECT_EQ(found.ToothCount, 20);
    // Neither the coefficient nor the unit was given on the command line: the tool derives 2500 /
    // 3837, about 0.65155, and fills in Нм.
    EXPECT_EQ(found.Coefficient, static_cast<float>(2500.0 / 3837.0));
    EXPECT_EQ(found.unitText(), QStringLiteral("Нм"));
}

TEST_F(CliSensorTest, WriteFromAFileChangesOnlyTheFieldsGiven) {
    ASSERT_EQ(cli({QStringLiteral("write"), QStringLiteral("--id"), QStringLiteral("2412"),
                   QStringLiteral("--type"), QStringLiteral("Q63"), QStringLiteral("--rated"),
                   QStringLiteral("100"), QStringLiteral("--title"), QStringLiteral("Стенд 3")})
                  .exitCode,
              0);
    // The new ID also changes the file name, so the edit lands in a second file and the source
    // stays, as the last check confirms. The value -1.5 must be taken as a number despite its
    // leading dash.
    const SCliRun run = cli({QStringLiteral("write"), QStringLiteral("--from"),
                             home.file(QStringLiteral("Q63-100 2412.p")), QStringLiteral("--zero"),
                             QStringLiteral("-1.5"), QStringLiteral("--id"), QStringLiteral("2413")});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString();
    SSensorInfo edited;
    ASSERT_TRUE(CSensorParams().ReadSensorFile(QStringLiteral("Q63-100 2413.p"), edited));
    EXPECT_FLOAT_EQ(edited.ZeroOffset, -1.5f);
    EXPECT_EQ(edited.title(), QStringLiteral("Стенд 3"));
    EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("Q63-100 2412.p"))));
}

TEST_F(CliSensorTest, WriteRefusesBadValuesAndWritesNothing) {
    const QStringList base{QStringLiteral("write"), QStringLiteral("--id"), QStringLiteral("5"),
                           QStringLiteral("--type"), QStringLiteral("Q63")};
    // Apart from the entries that test the rated value itself, each one gives a valid 100, so that
    // only the other option can cause the refusal. The final empty entry leaves out the rated
    // value altogether. "1,5" checks that a decimal comma is refused, and 1e39 lies beyond the
    // largest float, about 3.4e38.
    const QStringList bad[] = {
        {QStringLiteral("--rated"), QStringLiteral("0")},
        {QStringLiteral("--rated"), QStringLiteral("100"), QStringLiteral("--adc"), QStringLiteral("0")},
        {QStringLiteral("--rated"), QStringLiteral("100"), QStringLiteral("--time"), QStringLiteral("5")},
        {QStringLiteral("--rated"), QStringLiteral("100"), QStringLiteral("--unit-scale"),
         QStringLiteral("3")},
        {QStringLiteral("--rated"), QStringLiteral("1,5")},
        {QStringLiteral("--rated"), QStringLiteral("1e39")},
        {QStringLiteral("--rated"), QStringLiteral("100"), QStringLiteral("--zero"), QStringLiteral("-1e39")},
        {QStringLiteral("--rated"), QStringLiteral("100"), QStringLiteral("--adc"), QStringLiteral("-5")},
        {QStringLiteral("--rated"), QStringLiteral("100"), QStringLiteral("--teeth"), QStringLiteral("-2")},
        {QStringLiteral("--rated"), QStringLiteral("100"), QStringLiteral("--max-speed"),
         QStringLiteral("-100")},
        {},
    };
    // Any nonzero code will do here, whether the value is refused as a usage error or by a later
    // check.
    for (const QStringList& extra : bad)
        EXPECT_NE(cli(base + extra).exitCode, 0) << extra.join(' ').toStdString();
    EXPECT_TRUE(QDir(home.dir(), QStringLiteral("*.p")).entryList(QDir::Files).isEmpty());
}

// A number that fits the command line but not the record's field (a float overflows to infinity) is
// refused by the same check the dialog makes, naming the option and the field.
TEST_F(CliSensorTest, WriteNamesTheFieldOutOfItsRange) {
    const SCliRun huge =
        cli({QStringLiteral("write"), QStringLiteral("--id"), QStringLiteral("5"), QStringLiteral("--type"),
             QStringLiteral("T"), QStringLiteral("--rated"), QStringLiteral("1e39")});
    EXPECT_EQ(huge.exitCode, 1);
    EXPECT_TRUE(huge.err.contains(QStringLiteral("--rated: RatedValue must be a finite number above 0")))
        << huge.err.toStdString();
    EXPECT_TRUE(QDir(home.dir(), QStringLiteral("*.p")).entryList(QDir::Files).isEmpty());

    // A file whose zero offset is not a number is not carried into a new one.
    SSensorInfo damaged;
    CSensorParams::SetDefaults(damaged);
    damaged.SensorID = 77;
    damaged.ZeroOffset = std::numeric_limits<float>::quiet_NaN();
    const auto bytes = damaged.encode();
    // Saved without the .p extension so that the final check for *.p files can see only what the
    // tool wrote.
    home.write(QStringLiteral("nan.bin"), QByteArray(bytes.data(), 212));
    const SCliRun fromNan =
        cli({QStringLiteral("write"), QStringLiteral("--from"), home.file(QStringLiteral("nan.bin"))});
    EXPECT_EQ(fromNan.exitCode, 1);
    // The bad value comes from the file and not from an option, so only the field name is expected
    // in the message.
    EXPECT_TRUE(fromNan.err.contains(QStringLiteral("ZeroOffset"))) << fromNan.err.toStdString();
    EXPECT_TRUE(QDir(home.dir(), QStringLiteral("*.p")).entryList(QDir::Files).isEmpty());
}
