/*
 * Checks the dBASE file that keeps each sensor's calibration values, at the level of records and
 * of bytes. SaveCalibration creates the table or updates the sensor's record, TakeCalibration
 * looks one sensor up and reports an outcome, and ReadCalibrationTable lists all records. Names
 * are cut to the field's 20 characters, so an extra ID field tells apart sensors whose cut names
 * agree. Several tests save a good table first and then patch its bytes, relying on the fixed
 * header layout: 32 bytes, then 32 per field, then a 0x0D terminator.
 */
#include "core/calibration/calibrationtable.h"

#include <QFile>
#include <QFileDevice>

#include "core/platform/cp1251.h"
#include "support/temphome.h"

using namespace calibration;

namespace {

class CalibrationTableTest : public CTempHomeTest {
protected:
    QString path() const { return home.file(QLatin1String(kTableName)); }
};

// A missing table has an outcome of its own, apart from a missing sensor, and a lookup must not
// leave an empty file behind.
TEST_F(CalibrationTableTest, TakingFromNoTableSaysSoAndCreatesNothing) {
    EXPECT_EQ(TakeCalibration(path(), QStringLiteral("Q63-0,5 19950")).outcome, TakeOutcome::TableMissing);
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(CalibrationTableTest, TheFirstSaveCreatesADbaseTableWithThreeCharacterFieldsOfTwenty) {
    ASSERT_TRUE(SaveCalibration(path(), QStringLiteral("Q63-0,5 19950"),
                                {QStringLiteral("2,125"), QStringLiteral("10")}));
    const QByteArray bytes = home.read(QLatin1String(kTableName));
    // The smallest header is 32 + 3 * 32 + 1 = 129 bytes; checking it first keeps the indexing
    // below inside the array.
    ASSERT_GE(bytes.size(), 32 + 3 * 32 + 1);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x03);  // dBASE III without memo
    EXPECT_EQ(static_cast<unsigned char>(bytes[29]), 0xC9); // language driver: Windows-1251
    const char* names[] = {"TFImaDatch", "TFKoeficie", "TFNaprMost"};
    for (int f = 0; f < 3; ++f) {
        const int at = 32 + 32 * f;
        // The name is read up to its first NUL. It has 10 characters in an 11-byte slot, so the
        // NUL lies within the descriptor. The type letter follows at offset 11 and the field
        // length at offset 16.
        EXPECT_EQ(QByteArray(bytes.constData() + at), QByteArray(names[f]));
        EXPECT_EQ(bytes[at + 11], 'C');
        EXPECT_EQ(static_cast<unsigned char>(bytes[at + 16]), 20);
    }
    EXPECT_EQ(bytes[32 + 3 * 32], '\x0D');

    const STakeResult taken = TakeCalibration(path(), QStringLiteral("Q63-0,5 19950"));
    ASSERT_EQ(taken.outcome, TakeOutcome::Found);
    EXPECT_EQ(taken.values.koeficient, QStringLiteral("2,125"));
    EXPECT_EQ(taken.values.naprMosta, QStringLiteral("10"));
}

TEST_F(CalibrationTableTest, SavingTwiceLeavesOneRecordWithTheNewestValues) {
    const QString key = QStringLiteral("РВ31-200 2412");
    ASSERT_TRUE(SaveCalibration(path(), key, {QStringLiteral("1,5"), QStringLiteral("5")}));
    ASSERT_TRUE(
        SaveCalibration(path(), QStringLiteral("Q63-2 19290"), {QStringLiteral("7"), QStringLiteral("8")}));
    // Another sensor is saved in between, so the update has to find its record by name and not
    // just rewrite the last one. The record also keeps its place: the key stays at index 0.
    ASSERT_TRUE(SaveCalibration(path(), key, {QStringLiteral("1,75"), QStringLiteral("12")}));
    const auto records = ReadCalibrationTable(path());
    ASSERT_TRUE(records) << records.error().toStdString();
    ASSERT_EQ(records->size(), 2);
    EXPECT_EQ((*records)[0].name, key);
    EXPECT_EQ((*records)[0].values.koeficient, QStringLiteral("1,75"));
    EXPECT_EQ((*records)[0].values.naprMosta, QStringLiteral("12"));
    EXPECT_EQ((*records)[1].values.koeficient, QStringLiteral("7"));
}

TEST_F(CalibrationTableTest, NamesAreStoredInWindows1251) {
    ASSERT_TRUE(
        SaveCalibration(path(), QStringLiteral("РВ31-200 2412"), {QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_TRUE(home.read(QLatin1String(kTableName)).contains(ToCp1251(QStringLiteral("РВ31-200 2412"))));
}

TEST_F(CalibrationTableTest, ANameLongerThanTheFieldUpdatesItsRecordAndIsFoundAgain) {
    // The name part has 15 characters and "-5000" has 5, so the cut falls right after the rated
    // torque and drops the whole sensor ID. Lookup and update must both apply the same cut, or the
    // second save would add a record.
    const QString key = QStringLiteral("ДлинноеНазвание-5000 123456"); // 27 characters
    ASSERT_GT(key.size(), kFieldWidth);
    ASSERT_TRUE(SaveCalibration(path(), key, {QStringLiteral("1"), QStringLiteral("2")}));
    ASSERT_TRUE(SaveCalibration(path(), key, {QStringLiteral("3"), QStringLiteral("4")}));
    const auto records = ReadCalibrationTable(path());
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 1);
    EXPECT_EQ((*records)[0].name, key.left(kFieldWidth));
    const STakeResult taken = TakeCalibration(path(), key);
    ASSERT_EQ(taken.outcome, TakeOutcome::Found);
    EXPECT_EQ(taken.values.koeficient, QStringLiteral("3"));
    EXPECT_EQ(taken.values.naprMosta, QStringLiteral("4"));
}

TEST_F(CalibrationTableTest, ATableLackingTheSensorSaysNotFound) {
    ASSERT_TRUE(SaveCalibration(path(), QStringLiteral("A-1 1"), {QStringLiteral("1"), QStringLiteral("2")}));
    // The two keys differ only in the last digit of the ID, so a match on type and torque alone
    // would fail here.
    EXPECT_EQ(TakeCalibration(path(), QStringLiteral("A-1 2")).outcome, TakeOutcome::NotFound);
}

// Not a dBASE table: text, a header whose records overrun the file, a header without fields, a
// cut table; each is reported on taking and left byte for byte on saving.
class DamagedTableTest : public CalibrationTableTest, public ::testing::WithParamInterface<int> {};

// Derives each kind of damage from a table that was just saved, so that only the intended part is
// wrong.
QByteArray damaged(int kind, const QByteArray& good) {
    switch (kind) {
    case 0:
        return QByteArray("this is no table at all, just some text\r\n");
    case 1: {
        QByteArray bytes = good;
        // The count is a little-endian 32-bit number in bytes 4 to 7; setting the top byte to 0x7F
        // makes it over two billion.
        bytes[4] = '\x7F'; // record count far beyond the file
        bytes[7] = '\x7F';
        return bytes;
    }
    case 2: {
        QByteArray bytes = good;
        // Byte 32 is where the first field descriptor begins, so a terminator there ends the field
        // list before it starts.
        bytes[32] = '\x0D'; // no field descriptors
        return bytes;
    }
    default:
        // A record takes 1 + 3 * 20 = 61 bytes, so removing 30 cuts into the only record and
        // leaves the header whole.
        return good.left(good.size() - 30); // the last record cut short
    }
}

TEST_P(DamagedTableTest, IsReportedAndNeverOverwritten) {
    ASSERT_TRUE(SaveCalibration(path(), QStringLiteral("A-1 1"), {QStringLiteral("1"), QStringLiteral("2")}));
    const QByteArray bytes = damaged(GetParam(), home.read(QLatin1String(kTableName)));
    home.write(QLatin1String(kTableName), bytes);

    const STakeResult taken = TakeCalibration(path(), QStringLiteral("A-1 1"));
    // Damage must not be reported as NotFound, which would suggest that the sensor merely has no
    // calibration yet.
    EXPECT_EQ(taken.outcome, TakeOutcome::DatabaseError);
    EXPECT_FALSE(taken.error.isEmpty());
    const CStatus saved =
        SaveCalibration(path(), QStringLiteral("A-1 1"), {QStringLiteral("5"), QStringLiteral("6")});
    EXPECT_FALSE(saved);
    EXPECT_FALSE(saved.error().isEmpty());
    // The failed save must leave the file as it was, so that whatever can still be recovered from
    // it is not lost.
    EXPECT_EQ(home.read(QLatin1String(kTableName)), bytes);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedTableTest, ::testing::Values(0, 1, 2, 3));

TEST_F(CalibrationTableTest, AReadOnlyTableIsReadButNotWritten) {
    ASSERT_TRUE(SaveCalibration(path(), QStringLiteral("A-1 1"), {QStringLiteral("1"), QStringLiteral("2")}));
    const QByteArray before = home.read(QLatin1String(kTableName));
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // Some users, such as root, may write despite the permissions; the refusal below cannot be
    // tested for them.
    if (QFileInfo(path()).isWritable())
        GTEST_SKIP() << "the file system lets this user write read-only files";
    // The checks up to the restoring of permissions are EXPECT, not ASSERT, so a failure does not
    // leave the file read-only.
    EXPECT_EQ(TakeCalibration(path(), QStringLiteral("A-1 1")).outcome, TakeOutcome::Found);
    EXPECT_FALSE(
        SaveCalibration(path(), QStringLiteral("A-1 1"), {QStringLiteral("5"), QStringLiteral("6")}));
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(home.read(QLatin1String(kTableName)), before);
}

TEST_F(CalibrationTableTest, RecordsMarkedDeletedAreSkipped) {
    ASSERT_TRUE(SaveCalibration(path(), QStringLiteral("A-1 1"), {QStringLiteral("1"), QStringLiteral("2")}));
    QByteArray bytes = home.read(QLatin1String(kTableName));
    // The header length is little-endian in bytes 8 and 9. For three fields it is 129, or 0x81,
    // which is negative in a signed char; without the casts the index would be wrong.
    const int headerLength = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
    // The first byte after the header is the first record's deletion flag, and an asterisk there
    // marks it deleted. The data stays in the file, so a reader that ignored the flag would still
    // find the sensor.
    bytes[headerLength] = '*';
    home.write(QLatin1String(kTableName), bytes);
    EXPECT_EQ(TakeCalibration(path(), QStringLiteral("A-1 1")).outcome, TakeOutcome::NotFound);
}

} // namespace

namespace {

// Two sensors whose calibration names agree in the field's 20 bytes keep rows of their own: saving
// one never changes the other's K and U.
TEST_F(CalibrationTableTest, TwoSensorsWhoseNamesAgreeInTheFieldNeverShareARecord) {
    const QString first = QStringLiteral("ДлинноеНазвание-5000 123456");
    const QString second = QStringLiteral("ДлинноеНазвание-5000 123457");
    // Makes sure the case is real: both names are stored as the same 20 characters, and only the
    // sensor ID can separate them.
    ASSERT_EQ(StoredKey(first), StoredKey(second));
    ASSERT_TRUE(SaveCalibration(path(), first, {QStringLiteral("1"), QStringLiteral("2")}));
    ASSERT_TRUE(SaveCalibration(path(), second, {QStringLiteral("3"), QStringLiteral("4")}));
    // Saving the first sensor again after the second shows that the update picks its row by ID;
    // going by the name alone could hit either row.
    ASSERT_TRUE(SaveCalibration(path(), first, {QStringLiteral("5"), QStringLiteral("6")}));
    const auto records = ReadCalibrationTable(path());
    ASSERT_TRUE(records) << records.error().toStdString();
    EXPECT_EQ(records->size(), 2);
    const STakeResult one = TakeCalibration(path(), first);
    ASSERT_EQ(one.outcome, TakeOutcome::Found);
    EXPECT_EQ(one.values.koeficient, QStringLiteral("5"));
    EXPECT_EQ(one.values.naprMosta, QStringLiteral("6"));
    const STakeResult two = TakeCalibration(path(), second);
    ASSERT_EQ(two.outcome, TakeOutcome::Found);
    EXPECT_EQ(two.values.koeficient, QStringLiteral("3"));
    EXPECT_EQ(two.values.naprMosta, QStringLiteral("4"));
}

// A table of three fields with records (as earlier saves left it) takes the ID field at the first
// save of a cut name; its old records stay readable, and a short name still needs no ID.
TEST_F(CalibrationTableTest, AnOlderTableGetsTheIdFieldAndKeepsItsRecords) {
    ASSERT_TRUE(
        SaveCalibration(path(), QStringLiteral("Q63-0,5 19950"), {QStringLiteral("7"), QStringLiteral("8")}));
    const QByteArray before = home.read(QLatin1String(kTableName));
    // A short name fits the field whole, so the table starts without the ID field; this is the
    // state the next save has to extend.
    ASSERT_EQ(before[32 + 3 * 32], '\x0D'); // three fields
    ASSERT_TRUE(SaveCalibration(path(), QStringLiteral("ДлинноеНазвание-5000 123456"),
                                {QStringLiteral("1"), QStringLiteral("2")}));
    const QByteArray after = home.read(QLatin1String(kTableName));
    // The fourth descriptor starts at byte 128, where the terminator stood before. The header
    // grows by 32 bytes and each record by the new field, so the old records have to be moved and
    // not just appended to.
    EXPECT_EQ(QByteArray(after.constData() + 32 + 3 * 32), QByteArray("TFSensorID"));
    // The old record has no ID of its own, yet it must still be found by its uncut name.
    const STakeResult old = TakeCalibration(path(), QStringLiteral("Q63-0,5 19950"));
    ASSERT_EQ(old.outcome, TakeOutcome::Found);
    EXPECT_EQ(old.values.koeficient, QStringLiteral("7"));
    const auto records = ReadCalibrationTable(path());
    ASSERT_TRUE(records) << records.error().toStdString();
    EXPECT_EQ(records->size(), 2);
}

} // namespace
