/*
 * Checks that turning a file name's bytes into text and back loses nothing, whether or not they
 * are valid UTF-8, and that valid UTF-8 becomes its ordinary characters.
 */
#include "core/platform/filename.h"

#include <gtest/gtest.h>

TEST(FileNameTest, EveryByteSequenceSurvivesTheRoundTrip) {
    const QByteArray cases[] = {
        QByteArrayLiteral("plain.tzu"),
        QByteArray("\xd0\xb4\xd0\xb0\xd0\xbd\xd0\xbd\xd1\x8b\xd0\xb5.tzu"),    // UTF-8 Cyrillic
        QByteArray("\xe4\xe0\xed\xed\xfb\xe5.tzu"),                            // Windows-1251 Cyrillic
        QByteArray("caf\xe9.csv"),                                             // Latin-1
        QByteArray("\xf0\x9f\x98\x80 and \xed\xa0\x80 and \xc0\xaf and \xff"), // emoji, surrogate, overlong
        QByteArray("tail\xe2\x82"),                                            // cut sequence
    };
    for (const QByteArray& bytes : cases)
        EXPECT_EQ(NativeFileName(FileNameFromNative(bytes)), bytes) << bytes.toHex().toStdString();
}

TEST(FileNameTest, ValidUtf8ReadsAsItsCharacters) {
    EXPECT_EQ(FileNameFromNative("\xd0\xb4.p"), QStringLiteral("д.p"));
    EXPECT_EQ(NativeFileName(QStringLiteral("д.p")), QByteArray("\xd0\xb4.p"));
    // The emoji lies beyond 16 bits, so QString holds it as two code units, which have to come out
    // as one four-byte sequence.
    EXPECT_EQ(NativeFileName(QStringLiteral("😀")), QByteArray("\xf0\x9f\x98\x80"));
}
