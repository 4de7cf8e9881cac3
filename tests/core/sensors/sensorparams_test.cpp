/*
 * Covers the places a sensor record can come from and the order in which Lookup tries them: the .p
 * files in the program directory, the table sensors.dat, decoding of the ID, and finally plain
 * defaults. Lookup reports the source through LookupStore and copies a table hit into its own .p
 * file. The table is loaded when CSensorParams is constructed, so a test writes it before creating
 * the object. Reading or finding a sensor file also sets the process-wide current units.
 */
#include "core/sensors/sensorparams.h"

#include "core/sensors/currentunits.h"
#include "core/sensors/sensorfilename.h"
#include "support/temphome.h"

#include <QDir>
#include <QFile>

namespace {

// Title and works number 777 are values that decoding an ID does not produce, so a test can tell a
// stored record from a decoded one.
SSensorInfo tableRecord(std::int32_t id, float rated, const QString& type) {
    SSensorInfo r;
    CSensorParams::SetDefaults(r);
    r.SensorID = id;
    r.RatedValue = rated;
    r.setTypeName(type);
    r.setTitle(QStringLiteral("Из таблицы"));
    r.setQuantityName(QStringLiteral("Крутящий момент"));
    r.setUnitText(QStringLiteral("Нм"));
    r.UnitScale = 1;
    r.WorksNumber = 777;
    return r;
}

QByteArray bytesOf(const SSensorInfo& r) {
    const auto b = r.encode();
    return QByteArray(b.data(), static_cast<qsizetype>(b.size()));
}

QStringList sensorFiles(const CTempHome& home) {
    return QDir(home.dir(), QStringLiteral("*.p")).entryList(QDir::Files);
}

class SensorParamsTest : public CTempHomeTest {
protected:
    // The table has no header: records stand back to back, and their number follows from the file
    // length.
    void writeTable(const QList<SSensorInfo>& records) {
        QByteArray all;
        for (const auto& r : records)
            all += bytesOf(r);
        home.write(QStringLiteral("sensors.dat"), all);
    }
};

} // namespace

TEST_F(SensorParamsTest, TableOf212ByteRecords) {
    writeTable(
        {tableRecord(2412, 2500, QStringLiteral("РВ31")), tableRecord(11371, 200, QStringLiteral("Q63"))});
    CSensorParams params;
    ASSERT_EQ(params.count(), 2);
    EXPECT_EQ(params.slot(0), tableRecord(2412, 2500, QStringLiteral("РВ31")));
    EXPECT_EQ(params.slot(1).SensorID, 11371);
    // A slot past the last record gives an empty record instead of failing.
    EXPECT_EQ(params.slot(2), SSensorInfo{});
}

TEST_F(SensorParamsTest, LengthOf4664BytesIsReadAs53OlderRecords) {
    QByteArray all;
    for (int i = 0; i < 53; ++i)
        all += bytesOf(tableRecord(1000 + i, 100, QStringLiteral("Q63"))).left(88);
    // 4664 is both 53 × 88 and 22 × 212, so the length alone fits either layout. The older one
    // wins here; checking for 212 first would read 22 garbled records.
    ASSERT_EQ(all.size(), 4664);
    home.write(QStringLiteral("sensors.dat"), all);
    CSensorParams params;
    ASSERT_EQ(params.count(), 53);
    EXPECT_EQ(params.slot(52).SensorID, 1052);
    EXPECT_EQ(params.slot(52).RatedValue, 100.0f);
    // Old records carry no texts or flags, so these stay empty, with no torque texts filled in.
    EXPECT_TRUE(params.slot(52).title().isEmpty());
    EXPECT_EQ(params.slot(52).NonRotating, 0);
}

TEST_F(SensorParamsTest, TableOfAnotherLengthStaysEmpty) {
    // 213 is one byte more than a record and 300 holds one record and a rest. Such a table is
    // dropped as a whole and not read up to the last full record.
    for (qsizetype length : {1, 100, 213, 300}) {
        home.write(QStringLiteral("sensors.dat"), QByteArray(length, '\x01'));
        CSensorParams params;
        EXPECT_EQ(params.count(), 0) << length;
    }
    QFile::remove(home.file(QStringLiteral("sensors.dat")));
    // A missing table is no error; it just counts as empty.
    EXPECT_EQ(CSensorParams().count(), 0);
}

TEST_F(SensorParamsTest, LongTableIsCutAtAHundredRecords) {
    QList<SSensorInfo> records;
    for (int i = 0; i < 130; ++i)
        records.append(tableRecord(20000 + i, 100, QStringLiteral("R58X")));
    writeTable(records);
    CSensorParams params;
    ASSERT_EQ(params.count(), 100);
    // IDs start at 20000, so the hundredth record kept is 20099.
    EXPECT_EQ(params.slot(99).SensorID, 20099);
    SSensorInfo r;
    LookupStore store{};
    // Record 120 is beyond the table; its ID decodes instead.
    EXPECT_TRUE(params.Lookup(20120, r, &store));
    EXPECT_EQ(store, LookupStore::Decoded);
}

TEST_F(SensorParamsTest, ReadSensorFileSetsCurrentUnits) {
    SSensorInfo written = tableRecord(5, 1000, QStringLiteral("Unknown"));
    // Differs from the helper's Нм and scale 1, so the check on the current units below cannot
    // pass on the usual values.
    written.setUnitText(QStringLiteral("кНм"));
    written.UnitScale = 2;
    home.write(QStringLiteral("a.p"), bytesOf(written));
    CSensorParams params;
    SSensorInfo r;
    ASSERT_TRUE(params.ReadSensorFile(QStringLiteral("a.p"), r));
    EXPECT_EQ(r, written);
    EXPECT_EQ(CurrentUnits().UnitText, QStringLiteral("кНм"));
    EXPECT_EQ(CurrentUnits().UnitScale, 2);
    EXPECT_EQ(CurrentUnits().QuantityName, QStringLiteral("Крутящий момент"));
}

TEST_F(SensorParamsTest, ReadSensorFileOfOddLengthKeepsTheRecordButCountsAsRead) {
    home.write(QStringLiteral("odd.p"), QByteArray(100, '\x07'));
    CSensorParams params;
    SSensorInfo r = tableRecord(9, 50, QStringLiteral("X"));
    const SSensorInfo before = r;
    // Cleared so that the units seen below must have been set by this read.
    CurrentUnits() = {};
    // True means that the file could be read, not that it held a record: 100 bytes match no
    // layout. The record passed in stays as it was, and the current units are set from it.
    EXPECT_TRUE(params.ReadSensorFile(QStringLiteral("odd.p"), r));
    EXPECT_EQ(r, before);
    EXPECT_EQ(CurrentUnits().UnitText, QStringLiteral("Нм"));
    // A missing file, in contrast, is reported as false.
    EXPECT_FALSE(params.ReadSensorFile(QStringLiteral("missing.p"), r));
}

TEST_F(SensorParamsTest, LongerFileIsReadAsItsFirst212Bytes) {
    const SSensorInfo written = tableRecord(77, 10, QStringLiteral("Q63"));
    home.write(QStringLiteral("long.p"), bytesOf(written) + QByteArray(40, 'x'));
    SSensorInfo r;
    ASSERT_TRUE(CSensorParams().ReadSensorFile(QStringLiteral("long.p"), r));
    // The 40 extra bytes are ignored, so a file with something appended stays readable.
    EXPECT_EQ(r, written);
}

TEST_F(SensorParamsTest, WrittenSensorFileIsNamedAfterTypeRangeAndId) {
    const SSensorInfo r = tableRecord(2412, 2500, QStringLiteral("РВ31"));
    CSensorParams params;
    ASSERT_TRUE(params.WriteSensorFile(r));
    EXPECT_EQ(sensorFiles(home), QStringList{QStringLiteral("РВ31-2500 2412.p")});
    // The file holds the bare encoded record with nothing around it.
    EXPECT_EQ(home.read(QStringLiteral("РВ31-2500 2412.p")), bytesOf(r));
}

TEST_F(SensorParamsTest, UnwritableSensorFileIsReported) {
    const SSensorInfo r = tableRecord(2412, 2500, QStringLiteral("РВ31"));
    // A folder in the file's place: nothing can be renamed over it, root or not.
    ASSERT_TRUE(QDir(home.dir()).mkdir(QStringLiteral("РВ31-2500 2412.p")));
    CSensorParams params;
    const CStatus saved = params.WriteSensorFile(r);
    EXPECT_FALSE(saved);
    // A failed save carries a message that the caller can show.
    EXPECT_FALSE(saved.error().isEmpty());
}

TEST_F(SensorParamsTest, LookupPrefersTheSensorFileOverTheTable) {
    writeTable({tableRecord(2412, 2500, QStringLiteral("РВ31"))});
    SSensorInfo edited = tableRecord(2412, 2500, QStringLiteral("РВ31"));
    edited.ZeroOffset = 1.25f;
    // The name does not follow the type, range and ID pattern; the file is found by the ID in its
    // contents.
    home.write(QStringLiteral("edited.p"), bytesOf(edited));
    CSensorParams params;
    SSensorInfo r;
    LookupStore store{};
    ASSERT_TRUE(params.Lookup(2412, r, &store));
    EXPECT_EQ(store, LookupStore::SensorFile);
    EXPECT_EQ(r.ZeroOffset, 1.25f);
    // A record that already has a file is not written again under its regular name.
    EXPECT_EQ(sensorFiles(home), QStringList{QStringLiteral("edited.p")});
}

TEST_F(SensorParamsTest, LookupCopiesATableEntryIntoItsOwnFile) {
    writeTable(
        {tableRecord(11371, 200, QStringLiteral("Q63")), tableRecord(2412, 2500, QStringLiteral("РВ31"))});
    CSensorParams params;
    SSensorInfo r;
    LookupStore store{};
    // The entry wanted is the second in the table, so the match must go by ID and not by position.
    ASSERT_TRUE(params.Lookup(2412, r, &store));
    EXPECT_EQ(store, LookupStore::Table);
    EXPECT_EQ(r, tableRecord(2412, 2500, QStringLiteral("РВ31")));
    EXPECT_EQ(sensorFiles(home), QStringList{QStringLiteral("РВ31-2500 2412.p")});
    // The next lookup finds the file, and later edits go there.
    ASSERT_TRUE(params.Lookup(2412, r, &store));
    EXPECT_EQ(store, LookupStore::SensorFile);
}

TEST_F(SensorParamsTest, TableEntryIsUsedEvenWhenItsFileCannotBeWritten) {
    writeTable({tableRecord(2412, 2500, QStringLiteral("РВ31"))});
    // A folder with exactly the name Lookup would write to blocks the copy. The lookup must still
    // succeed, since the record itself is already known.
    ASSERT_TRUE(QDir(home.dir()).mkdir(QStringLiteral("РВ31-2500 2412.p")));
    CSensorParams params;
    SSensorInfo r;
    LookupStore store{};
    ASSERT_TRUE(params.Lookup(2412, r, &store));
    EXPECT_EQ(store, LookupStore::Table);
    EXPECT_EQ(r.WorksNumber, 777); // the table's, not the decoded 12
}

TEST_F(SensorParamsTest, DecodedRecordIsNotSaved) {
    CSensorParams params;
    SSensorInfo r;
    LookupStore store{};
    ASSERT_TRUE(params.Lookup(3512, r, &store));
    EXPECT_EQ(store, LookupStore::Decoded);
    EXPECT_EQ(r.RatedValue, 30000.0f);
    EXPECT_EQ(r.unitText(), QStringLiteral("кНм"));
    // A file has priority over the table, so saving a decoded record would hide a table entry
    // added later for the same ID.
    EXPECT_TRUE(sensorFiles(home).isEmpty());
}

TEST_F(SensorParamsTest, UnknownIdGivesDefaultsCarryingTheId) {
    CSensorParams params;
    // Neither ID decodes, and there is no file or table to fall back on.
    for (std::int32_t id : {10050, 30111}) {
        SSensorInfo r;
        LookupStore store{};
        EXPECT_FALSE(params.Lookup(id, r, &store));
        EXPECT_EQ(store, LookupStore::Unknown);
        SSensorInfo expected;
        CSensorParams::SetDefaults(expected);
        expected.SensorID = id;
        // Even when Lookup returns false the record is filled: defaults with the requested ID, not
        // the caller's old contents.
        EXPECT_EQ(r, expected);
    }
    EXPECT_TRUE(sensorFiles(home).isEmpty());
}

TEST_F(SensorParamsTest, FileOfOddLengthNeverMatches) {
    // Starts like a record of the sensor, but 100 bytes is no layout.
    home.write(QStringLiteral("odd.p"), bytesOf(tableRecord(12345, 2000, QStringLiteral("Q63"))).left(100));
    CSensorParams params;
    SSensorInfo r;
    // -1 stands for no match; on success the function returns the ID it found.
    EXPECT_EQ(params.FindSensorFile(12345, r), -1);
    LookupStore store{};
    // The unusable file does not stop the search; 12345 is a valid ID, so the record is decoded.
    EXPECT_TRUE(params.Lookup(12345, r, &store));
    EXPECT_EQ(store, LookupStore::Decoded);
}

TEST_F(SensorParamsTest, FirstFileInDirectoryOrderWins) {
    SSensorInfo a = tableRecord(12345, 2000, QStringLiteral("Q63"));
    a.WorksNumber = 1;
    // Both files hold the same ID, and WorksNumber tells which one was taken.
    SSensorInfo b = a;
    b.WorksNumber = 2;
    home.write(QStringLiteral("a.p"), bytesOf(a));
    home.write(QStringLiteral("b.p"), bytesOf(b));
    // An unsorted listing depends on the file system, so the expected winner is read from the
    // directory and not assumed to be a.p.
    const QStringList order =
        QDir(home.dir(), QStringLiteral("*.p"), QDir::Unsorted, QDir::Files | QDir::Hidden | QDir::System)
            .entryList();
    CSensorParams params;
    SSensorInfo r;
    ASSERT_EQ(params.FindSensorFile(12345, r), 12345);
    EXPECT_EQ(r.WorksNumber, order.front() == QStringLiteral("a.p") ? 1 : 2);
}

TEST_F(SensorParamsTest, OlderSensorFilesAreFound) {
    SSensorInfo r88 = tableRecord(19950, 8, QStringLiteral("Q63"));
    // Cutting the record at 88 bytes gives the oldest sensor file layout.
    home.write(QStringLiteral("old.p"), bytesOf(r88).left(88));
    CSensorParams params;
    SSensorInfo r;
    ASSERT_EQ(params.FindSensorFile(19950, r), 19950);
    // Decoding 19950 would give мНм with scale 0, so Нм with scale 1 shows that the record came
    // from the old file.
    EXPECT_EQ(r.unitText(), QStringLiteral("Нм"));
    EXPECT_EQ(r.UnitScale, 1);
    // FindSensorFile changes the current units as well, like ReadSensorFile.
    EXPECT_EQ(CurrentUnits().UnitText, QStringLiteral("Нм"));
}
