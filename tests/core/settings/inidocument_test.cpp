/*
 * Pins down how an INI text held in memory is searched and edited, down to the single byte. Two
 * tables drive it: a read case builds a document from bytes and compares the value found, a write
 * case sets one value, compares the whole resulting text and then reads the value back. File
 * contents are Windows-1251 bytes, while the section names, keys and values passed in are UTF-8
 * literals turned into QString. Every case builds its own document, so the cases do not depend on
 * their order.
 */
#include "core/settings/inidocument.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/platform/cp1251.h"

namespace {

struct ReadCase {
    const char* name;
    QByteArray file;
    const char* section;
    const char* key;
    // No value means that the key was not found, an empty string that it stands there with nothing
    // after the equals sign. Callers need the difference to decide on a default. QString compares
    // null and empty as equal, so QString() in the table matches either.
    std::optional<QString> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReadCase. Without it a failure would print the bytes of the struct instead of the case name.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class IniReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniReadTest, FindsWhatTheProfileFunctionsWouldFind) {
    const ReadCase& c = GetParam();
    const CIniDocument document(c.file);
    EXPECT_EQ(document.value(QString::fromUtf8(c.section), QString::fromUtf8(c.key)), c.expected);
}

// A plain literal in this source would hold UTF-8 bytes, but the document takes its bytes as
// Windows-1251, so the text is converted first.
const QByteArray kCyrillicFile = ToCp1251(QStringLiteral("[Настройки]\r\nЯзык = Русский\r\n"));

// The first matching section is the only one searched: with X standing only in a second [a], X of
// [A] is missing. Spaces are trimmed before quotes are looked at, and then one matching pair is
// removed, so ""q"" becomes "q". A lone quote is no pair and stays. The case names become test
// names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniReadTest,
    ::testing::Values(
        ReadCase{"plain", "[Options]\r\nKEY=1\r\n", "Options", "KEY", QStringLiteral("1")},
        ReadCase{"sectionAndKeyIgnoreCase", "[OPTIONS]\r\nkey=1\r\n", "options", "Key", QStringLiteral("1")},
        ReadCase{"whitespaceTrimmed", "  [ Options ]  \r\n\t KEY \t=  a b \t\r\n", "Options", "KEY",
                 QStringLiteral("a b")},
        ReadCase{"lfLineEnds", "[A]\nX=1\n[B]\nX=2\n", "B", "X", QStringLiteral("2")},
        ReadCase{"noFinalLineBreak", "[A]\r\nX=7", "A", "X", QStringLiteral("7")},
        ReadCase{"emptyValueIsEmptyNotMissing", "[A]\r\nX=\r\n", "A", "X", QString()},
        ReadCase{"missingKey", "[A]\r\nY=1\r\n", "A", "X", std::nullopt},
        ReadCase{"missingSection", "[A]\r\nX=1\r\n", "B", "X", std::nullopt},
        ReadCase{"emptyFile", "", "A", "X", std::nullopt},
        ReadCase{"keyOfAnotherSection", "[A]\r\n[B]\r\nX=1\r\n", "A", "X", std::nullopt},
        ReadCase{"keyBeforeAnySection", "X=1\r\n[A]\r\n", "A", "X", std::nullopt},
        ReadCase{"firstKeyWins", "[A]\r\nX=1\r\nx=2\r\n", "A", "X", QStringLiteral("1")},
        ReadCase{"firstSectionWins", "[A]\r\nY=1\r\n[a]\r\nX=2\r\n", "A", "X", std::nullopt},
        ReadCase{"lineWithoutEqualsIgnored", "[A]\r\nX\r\nX=3\r\n", "A", "X", QStringLiteral("3")},
        ReadCase{"commentIsNoKey", "[A]\r\n;X=1\r\n", "A", "X", std::nullopt},
        ReadCase{"valueKeepsEquals", "[A]\r\nX=b=c\r\n", "A", "X", QStringLiteral("b=c")},
        ReadCase{"doubleQuotesRemoved", "[A]\r\nTITLE1=\"Bench A\"\r\n", "A", "TITLE1",
                 QStringLiteral("Bench A")},
        ReadCase{"singleQuotesRemoved", "[A]\r\nX = 'q' \r\n", "A", "X", QStringLiteral("q")},
        ReadCase{"onlyOnePairRemoved", "[A]\r\nX=\"\"q\"\"\r\n", "A", "X", QStringLiteral("\"q\"")},
        ReadCase{"emptyQuotesGiveEmpty", "[A]\r\nX=\"\"\r\n", "A", "X", QString()},
        ReadCase{"unmatchedQuotesKept", "[A]\r\nX=\"q'\r\n", "A", "X", QStringLiteral("\"q'")},
        ReadCase{"loneQuoteKept", "[A]\r\nX=\"\r\n", "A", "X", QStringLiteral("\"")},
        ReadCase{"innerQuotesKept", "[A]\r\nX=a \"b\" c\r\n", "A", "X", QStringLiteral("a \"b\" c")},
        ReadCase{"headerWithTrailingText", "[A] old\r\nX=1\r\n", "A", "X", QStringLiteral("1")},
        ReadCase{"cyrillicNamesIgnoreCase", kCyrillicFile, "НАСТРОЙКИ", "язык", QStringLiteral("Русский")}),
    [](const auto& info) { return std::string(info.param.name); });

struct WriteCase {
    const char* name;
    QByteArray before;
    const char* section;
    const char* key;
    const char* value;
    QByteArray after;
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class IniWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniWriteTest, ChangesOnlyItsOwnLine) {
    const WriteCase& c = GetParam();
    CIniDocument document(c.before);
    document.setValue(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QString::fromUtf8(c.value));
    EXPECT_EQ(document.bytes(), c.after);
    // The value read back may differ from the one set in two ways: a line feed becomes a space,
    // and spaces at the ends are lost. "a\nB=2" thus comes back as "a B=2", which keeps a value
    // from adding a key of its own.
    EXPECT_EQ(document.value(QString::fromUtf8(c.section), QString::fromUtf8(c.key)),
              QString::fromUtf8(c.value).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed());
}

// A new line takes the line ending the text already uses, and CR LF in an empty one. A new key
// goes straight after the last entry of its section, ahead of blank lines and comments that lead
// to the next section. Replacing a value leaves the spaces around it and the key's spelling alone.
// The byte 0x98 has no character in Windows-1251, so it checks that lines not concerned are kept
// as bytes and not decoded and encoded again.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWriteTest,
    ::testing::Values(
        WriteCase{"newFileUsesCrLf", "", "Options", "KEY", "1", "[Options]\r\nKEY=1\r\n"},
        WriteCase{"replacesValueOnly", "; hand-written\r\n[Options]\r\nA=1\r\nKEY=old\r\nB=2\r\n", "Options",
                  "KEY", "new", "; hand-written\r\n[Options]\r\nA=1\r\nKEY=new\r\nB=2\r\n"},
        WriteCase{"keepsSpellingAndSpacing", "[options]\r\n  key =  old  \r\n", "Options", "KEY", "v",
                  "[options]\r\n  key =  v  \r\n"},
        WriteCase{"fillsEmptyValue", "[A]\r\nX=\r\n", "A", "X", "5", "[A]\r\nX=5\r\n"},
        WriteCase{"onlyFirstDuplicateKey", "[A]\r\nX=1\r\nX=2\r\n", "A", "X", "9", "[A]\r\nX=9\r\nX=2\r\n"},
        WriteCase{"appendsKeyAfterLastEntryLf", "[A]\nX=1\n\n; next\n[B]\nY=2\n", "A", "Z", "3",
                  "[A]\nX=1\nZ=3\n\n; next\n[B]\nY=2\n"},
        WriteCase{"appendsKeyToEmptySection", "[A]\r\n[B]\r\n", "A", "Z", "3", "[A]\r\nZ=3\r\n[B]\r\n"},
        WriteCase{"appendsKeyWithoutFinalBreak", "[A]\r\nX=1", "A", "Z", "3", "[A]\r\nX=1\r\nZ=3"},
        WriteCase{"appendsSectionAfterMissingBreak", "[A]\nX=1", "B", "Y", "2", "[A]\nX=1\n[B]\nY=2\n"},
        WriteCase{"appendsSectionAtEnd", "[A]\r\nX=1\r\n\r\n", "B", "Y", "2",
                  "[A]\r\nX=1\r\n\r\n[B]\r\nY=2\r\n"},
        WriteCase{"lineBreakInValueCannotStartALine", "[A]\r\nX=1\r\n", "A", "X", "a\nB=2",
                  "[A]\r\nX=a B=2\r\n"},
        WriteCase{"writesWindows1251", "[A]\r\n", "A", "T", "Датчик",
                  "[A]\r\nT=\xc4\xe0\xf2\xf7\xe8\xea\r\n"},
        WriteCase{"otherBytesUntouched", "[A]\r\nP=\x98\xff\r\nX=1\r\n", "A", "X", "2",
                  "[A]\r\nP=\x98\xff\r\nX=2\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
