/*
 * Checks the Windows-1251 conversion in both directions, including bytes and characters with no
 * counterpart, and the fixed-width text fields built on it.
 */
#include "core/platform/cp1251.h"

#include <gtest/gtest.h>

#include <array>

TEST(Cp1251, RoundTripsRussianAndAscii) {
    const QString text = QStringLiteral("РВ31-2500 ёЁ №1 Нм");
    const QByteArray bytes = ToCp1251(text);
    EXPECT_EQ(bytes.size(), text.size());
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xD0); // Р
    EXPECT_EQ(FromCp1251(bytes), text);
}

TEST(Cp1251, EveryByteSurvivesAReadAndAWriteBack) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    EXPECT_EQ(ToCp1251(FromCp1251(all)), all);
    // 0x98 has no character in this code page and is carried as U+0098, which keeps the round trip
    // lossless.
    EXPECT_EQ(FromCp1251("\x98"), QString(QChar(0x98)));
}

TEST(Cp1251, UnencodableBecomesQuestionMark) {
    EXPECT_EQ(ToCp1251(QStringLiteral("a\u4e2db")), QByteArray("a?b"));
}

TEST(Cp1251, FixedFieldIsTerminatedWithinItsWidth) {
    std::array<char, 5> field;
    // The filler shows that the terminator is really written: of seven letters, four fit in front
    // of it.
    field.fill('x');
    WriteFixedText(field, QStringLiteral("абвгдеж"));
    EXPECT_EQ(field[4], '\0');
    EXPECT_EQ(ReadFixedText(field), QStringLiteral("абвг"));
}

TEST(Cp1251, FixedFieldWithoutTerminatorReadsWholeWidth) {
    const std::array<char, 3> field{'a', 'b', 'c'};
    EXPECT_EQ(ReadFixedText(field), QStringLiteral("abc"));
}
