/*
 * Fixes the byte layout of a sensor record: 212 bytes, numbers little-endian, texts in
 * Windows-1251. encode() and decode() must agree on each offset, because sensor files and tables
 * hold these bytes directly. decodeSensorFile() also accepts two older lengths, 88 and 156 bytes,
 * and may take over parts of a record the caller passes in. decodeTableRecord88() reads the old
 * table form, which follows other rules than an old sensor file of the same length.
 */
#include "core/sensors/sensorinfo.h"

#include "core/binary.h"
#include "core/platform/cp1251.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Every field a distinct value, so a field written at the wrong offset shows.
SSensorInfo sample() {
    SSensorInfo s;
    s.SensorID = 2412;
    s.RatedValue = 2500.0f;
    s.AdcFullScale = 3837;
    s.setTypeName(QStringLiteral("РВ31"));
    s.WorksNumber = 12;
    s.MaxSpeed = 6000;
    s.AccuracyClass = 0.05f;
    s.Coefficient = 0.65f;
    s.FactoryCoefficient = 0.66f;
    s.FactoryZero = -1.5f;
    s.ZeroOffset = 2.25f;
    s.TempCompensation = 1;
    // Seven bytes at offsets 53 to 59, filling the gap between the one-byte flag at 52 and the
    // float at 60.
    s.Reserved = {1, 2, 3, 4, 5, 6, 7};
    s.TempCoefGain = 0.00044f;
    s.TempCoefZero = 0.01f;
    s.AuxTemperature = 21.0f;
    s.RefTemperature = 22.0f;
    s.ToothCount = 20;
    s.SpeedMeasureTime = 8.0f;
    s.UnitScale = 2;
    s.NonRotating = 1;
    s.ForceSensor = 1;
    s.setTitle(QStringLiteral("Датчик силы"));
    s.setQuantityName(QStringLiteral("Сила"));
    s.setUnitText(QStringLiteral("кН"));
    return s;
}

// Reads a text of at most width bytes; strnlen keeps a text that fills its field from running into
// the next one. The caller must see to it that offset + width lies within bytes.
std::string fieldText(std::span<const char> bytes, std::size_t offset, std::size_t width) {
    const char* begin = bytes.data() + offset;
    return std::string(begin, strnlen(begin, width));
}

} // namespace

TEST(SensorInfoLayout, FieldsSitAtTheirOffsets) {
    const auto bytes = sample().encode();
    const std::span<const char> b(bytes);
    EXPECT_EQ(le::get<std::int32_t>(b, 0), 2412);
    EXPECT_EQ(le::get<float>(b, 4), 2500.0f);
    EXPECT_EQ(le::get<std::uint32_t>(b, 8), 3837u);
    EXPECT_EQ(fieldText(b, 12, 12), ToCp1251(QStringLiteral("РВ31")).toStdString());
    EXPECT_EQ(le::get<std::int32_t>(b, 24), 12);
    EXPECT_EQ(le::get<std::int32_t>(b, 28), 6000);
    EXPECT_EQ(le::get<float>(b, 32), 0.05f);
    EXPECT_EQ(le::get<float>(b, 36), 0.65f);
    EXPECT_EQ(le::get<float>(b, 40), 0.66f);
    EXPECT_EQ(le::get<float>(b, 44), -1.5f);
    EXPECT_EQ(le::get<float>(b, 48), 2.25f);
    EXPECT_EQ(le::get<std::uint8_t>(b, 52), 1);
    // First and last reserved byte; together they show that the block starts at 53 and ends at 59.
    EXPECT_EQ(le::get<std::uint8_t>(b, 53), 1);
    EXPECT_EQ(le::get<std::uint8_t>(b, 59), 7);
    EXPECT_EQ(le::get<float>(b, 60), 0.00044f);
    EXPECT_EQ(le::get<float>(b, 64), 0.01f);
    EXPECT_EQ(le::get<float>(b, 68), 21.0f);
    EXPECT_EQ(le::get<float>(b, 72), 22.0f);
    EXPECT_EQ(le::get<std::int32_t>(b, 76), 20);
    EXPECT_EQ(le::get<float>(b, 80), 8.0f);
    EXPECT_EQ(le::get<std::int32_t>(b, 84), 2);
    EXPECT_EQ(le::get<std::uint8_t>(b, 88), 1);
    EXPECT_EQ(le::get<std::uint8_t>(b, 89), 1);
    // The text fields follow each other without gaps to the end of the record: 90 + 60 = 150, 150
    // + 40 = 190, 190 + 22 = 212.
    EXPECT_EQ(fieldText(b, 90, 60), ToCp1251(QStringLiteral("Датчик силы")).toStdString());
    EXPECT_EQ(fieldText(b, 150, 40), ToCp1251(QStringLiteral("Сила")).toStdString());
    EXPECT_EQ(fieldText(b, 190, 22), ToCp1251(QStringLiteral("кН")).toStdString());
    // Windows-1251: one byte per Cyrillic letter.
    EXPECT_EQ(static_cast<unsigned char>(bytes[12]), 0xD0); // Р
}

TEST(SensorInfoLayout, RoundTripKeepsEveryByte) {
    const SSensorInfo s = sample();
    const auto bytes = s.encode();
    EXPECT_EQ(SSensorInfo::decode(bytes), s);
    // Encoding again must give the same file contents, so reading and saving a record unchanged
    // alters nothing on disk.
    EXPECT_EQ(SSensorInfo::decode(bytes).encode(), bytes);
}

TEST(SensorInfoLayout, TextsAreCutToTheirWidthAndTerminated) {
    SSensorInfo s;
    s.setTypeName(QStringLiteral("ABCDEFGHIJKLMNOP"));
    s.setUnitText(QString(40, QLatin1Char('x')));
    EXPECT_EQ(s.typeName(), QStringLiteral("ABCDEFGHIJK")); // 11 characters and the terminator
    EXPECT_EQ(s.unitText().size(), 21);
    const auto bytes = s.encode();
    // Bytes 23 and 211 are the last of the type name (12 to 23) and of the unit text (190 to 211).
    EXPECT_EQ(bytes[23], '\0');
    EXPECT_EQ(bytes[211], '\0');
}

TEST(SensorInfoLayout, UnterminatedTextIsReadWithinItsField) {
    auto bytes = sample().encode();
    std::memset(bytes.data() + 12, 'A', 12); // TypeName without terminator, WorksNumber follows
    // The next byte is the low byte of WorksNumber, 12 and not zero, so a reader that looked for a
    // terminator would go on into the number. The result has 12 characters, one more than
    // setTypeName would store.
    EXPECT_EQ(SSensorInfo::decode(bytes).typeName(), QString(12, QLatin1Char('A')));
}

TEST(SensorFileLayouts, Old88ByteFileGetsTorqueTextsAndBaseUnit) {
    SSensorInfo full = sample();
    const auto bytes = full.encode();
    SSensorInfo before = sample();
    before.setTitle(QStringLiteral("old title"));
    // 88 bytes end just before the two flags and the texts. These are filled in with fixed values
    // instead of being taken from the record passed in.
    const auto read = SSensorInfo::decodeSensorFile(std::span<const char>(bytes.data(), 88), before);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->SensorID, 2412);
    EXPECT_EQ(read->SpeedMeasureTime, 8.0f);
    EXPECT_EQ(read->NonRotating, 0);
    EXPECT_EQ(read->ForceSensor, 0);
    EXPECT_EQ(read->title(), QStringLiteral("Датчик крутящего момента"));
    EXPECT_EQ(read->quantityName(), QStringLiteral("Крутящий момент"));
    EXPECT_EQ(read->unitText(), QStringLiteral("Нм"));
    // The file holds 2 at offset 84, but the unit is set to Нм, so the scale must become 1 to
    // match it.
    EXPECT_EQ(read->UnitScale, 1);
}

TEST(SensorFileLayouts, Old156ByteFileLaysShortTextsOverTheRecord) {
    // The first 90 bytes are laid out as today, flags included. Then come the title at 90 (30
    // bytes), the quantity at 120 (24) and the unit at 144 (10).
    std::array<char, 156> file{};
    const auto head = sample().encode();
    std::memcpy(file.data(), head.data(), 90);
    const QByteArray title = ToCp1251(QStringLiteral("Старый"));
    std::memcpy(file.data() + 90, title.constData(), title.size());
    const QByteArray quantity = ToCp1251(QStringLiteral("Момент"));
    std::memcpy(file.data() + 120, quantity.constData(), quantity.size());
    std::memcpy(file.data() + 144, "Nm", 2);
    file[154] = 'Z'; // not read
    file[155] = 'Z';

    SSensorInfo before;
    // The old texts fill their fields, so the bytes that survive from them can be recognised
    // afterwards.
    before.setTitle(QString(59, QLatin1Char('t')));
    before.setUnitText(QString(21, QLatin1Char('u')));
    const auto read = SSensorInfo::decodeSensorFile(file, before);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->NonRotating, 1);
    EXPECT_EQ(read->ForceSensor, 1);
    EXPECT_EQ(read->UnitScale, 1); // whatever offset 84 held
    // The zero bytes after the short text end it, although 't' bytes from the earlier title remain
    // further on in the field.
    EXPECT_EQ(read->title(), QStringLiteral("Старый"));
    EXPECT_EQ(read->quantityName(), QStringLiteral("Момент"));
    EXPECT_EQ(read->unitText(), QStringLiteral("Nm"));
    // Past the old widths the record keeps its bytes.
    EXPECT_EQ(read->Title[30], 't');
    EXPECT_EQ(read->Title[58], 't');
    EXPECT_EQ(read->UnitText[10], 'u');
}

TEST(SensorFileLayouts, OtherLengthsAreNotALayout) {
    const auto bytes = sample().encode();
    // The neighbours of 88 and 156, and 211, one short of a full record: a length must match
    // exactly and is not rounded down to a smaller layout.
    for (std::size_t n : {0, 1, 87, 89, 155, 157, 211}) {
        EXPECT_FALSE(SSensorInfo::decodeSensorFile(std::span<const char>(bytes.data(), n), SSensorInfo{}))
            << n;
    }
}

TEST(SensorFileLayouts, TableRecordOf88BytesLeavesTheRestZero) {
    const auto bytes = sample().encode();
    // The span's fixed extent makes the length part of the type, so there is no failure to report.
    const SSensorInfo s = SSensorInfo::decodeTableRecord88(std::span<const char, 88>(bytes.data(), 88));
    EXPECT_EQ(s.SensorID, 2412);
    // Unlike an 88-byte sensor file, a table record keeps its stored scale and gets no torque
    // texts.
    EXPECT_EQ(s.UnitScale, 2);
    EXPECT_EQ(s.NonRotating, 0);
    EXPECT_TRUE(s.title().isEmpty());
    const auto again = s.encode();
    // Byte 88 is where the old record ends; flags and texts after it encode as zero.
    EXPECT_TRUE(std::all_of(again.begin() + 88, again.end(), [](char c) { return c == 0; }));
}
