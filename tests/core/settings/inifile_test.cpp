/*
 * Checks typed reading and writing of an INI file on disk: the conversion of numbers and switches,
 * the caller's default where the text is missing or does not convert, and the error raised when a
 * write is refused. The tests work in a temporary folder and plant or read raw bytes there, so the
 * conversion is checked against the file itself. Numbers follow the locale in force, with a
 * decimal comma unless a test asks for another, so the same text can convert in one test and fall
 * back in the next.
 */
#include "core/settings/inifile.h"

#include <QDir>

#include <gtest/gtest.h>

#include "support/temphome.h"

namespace {

enum class Kind { Int, Real, Bool };

// One struct serves all three kinds, so the default and the expected value are held as double:
// they are cast to int for Int and compared with zero for Bool, where 1 stands for true.
struct TypedCase {
    const char* text; // the value as it stands in the file
    Kind kind;
    double def;
    double expected;
};

void PrintTo(const TypedCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class IniTypedReadTest : public ::testing::TestWithParam<TypedCase> {};

// Russian locale: the decimal separator is a comma.
TEST_P(IniTypedReadTest, ConvertsOrFallsBackToTheDefault) {
    const TypedCase& c = GetParam();
    CTempHome home;
    home.write(QStringLiteral("t.ini"), QByteArray("[S]\r\nK=") + c.text + "\r\n");
    const CIniFile ini(home.file(QStringLiteral("t.ini")));
    const QString s = QStringLiteral("S");
    const QString k = QStringLiteral("K");
    switch (c.kind) {
    case Kind::Int:
        EXPECT_EQ(ini.readInt(s, k, static_cast<int>(c.def)), static_cast<int>(c.expected));
        break;
    case Kind::Real:
        EXPECT_EQ(ini.readReal(s, k, c.def), c.expected);
        break;
    case Kind::Bool:
        EXPECT_EQ(ini.readBool(s, k, c.def != 0), c.expected != 0);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniTypedReadTest,
    ::testing::Values(TypedCase{"12", Kind::Int, 5, 12}, TypedCase{"-3", Kind::Int, 5, -3},
                      TypedCase{"x", Kind::Int, 5, 5}, TypedCase{"", Kind::Int, 5, 5},
                      TypedCase{"1,5", Kind::Int, 5, 5}, TypedCase{"99999999999", Kind::Int, 5, 5},
                      TypedCase{"0,5", Kind::Real, 7, 0.5}, TypedCase{"0.5", Kind::Real, 7, 7},
                      TypedCase{"-2", Kind::Real, 7, -2}, TypedCase{"abc", Kind::Real, 7, 7},
                      TypedCase{"", Kind::Real, 7, 7}, TypedCase{"inf", Kind::Real, 7, 7},
                      TypedCase{"nan", Kind::Real, 7, 7}, TypedCase{"abc", Kind::Bool, 1, 1},
                      TypedCase{"abc", Kind::Bool, 0, 0}, TypedCase{"2", Kind::Bool, 0, 1},
                      TypedCase{"0,0", Kind::Bool, 1, 0}, TypedCase{"0", Kind::Bool, 1, 0},
                      TypedCase{"0,001", Kind::Bool, 0, 1}));

TEST_F(CTempHomeTest, IniMissingFileReadsDefaults) {
    const CIniFile ini(home.file(QStringLiteral("none.ini")));
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_EQ(ini.readInt(QStringLiteral("S"), QStringLiteral("K"), 4), 4);
    EXPECT_FALSE(QFile::exists(ini.path())); // reading creates nothing
}

TEST_F(CTempHomeTest, IniWritesTypedValuesInTheLocaleFormat) {
    const CIniFile ini(home.file(QStringLiteral("t.ini")));
    const QString s = QStringLiteral("S");
    // The float 0.2f widened to double is not 0.2, and the text keeps 15 significant digits of it:
    // 0,200000002980232. A whole number such as 60.0 is written without a fraction.
    ini.writeReal(s, QStringLiteral("R"), static_cast<double>(0.2f));
    ini.writeReal(s, QStringLiteral("H"), 60.0);
    ini.writeInt(s, QStringLiteral("I"), -12);
    ini.writeBool(s, QStringLiteral("T"), true);
    ini.writeBool(s, QStringLiteral("F"), false);
    ini.writeString(s, QStringLiteral("X"), QStringLiteral("Датчик 1"));
    EXPECT_EQ(
        home.read(QStringLiteral("t.ini")),
        QByteArray(
            "[S]\r\nR=0,200000002980232\r\nH=60\r\nI=-12\r\nT=1\r\nF=0\r\nX=\xc4\xe0\xf2\xf7\xe8\xea 1\r\n"));
    // The key was written as X and is asked for as x, so this also checks that names ignore case
    // through the file.
    EXPECT_EQ(ini.readString(s, QStringLiteral("x"), QString()), QStringLiteral("Датчик 1"));
    // The text holds fewer digits than the double had, so the comparison is made in single
    // precision, where 0.2f comes back.
    EXPECT_FLOAT_EQ(static_cast<float>(ini.readReal(s, QStringLiteral("R"), 0)), 0.2f);
}

// The default 1.0 differs from both numbers in the file, so a fallback cannot pass for a
// conversion: A with its comma gives 1.0, B with its point gives 0.5.
TEST(IniFileLocale, CommaRealReadUnderPointLocaleIsTheDefault) {
    CTempHome home(QLocale(QLocale::English, QLocale::UnitedStates));
    home.write(QStringLiteral("t.ini"), "[S]\r\nA=0,5\r\nB=0.5\r\n");
    const CIniFile ini(home.file(QStringLiteral("t.ini")));
    EXPECT_EQ(ini.readReal(QStringLiteral("S"), QStringLiteral("A"), 1.0), 1.0);
    EXPECT_EQ(ini.readReal(QStringLiteral("S"), QStringLiteral("B"), 1.0), 0.5);
}

TEST_F(CTempHomeTest, IniRefusedWriteRaisesAndKeepsTheFile) {
    // The target's folder does not exist: the system refuses to create the file.
    const QString missingDir = home.file(QStringLiteral("missing/Settings.INI"));
    try {
        CIniFile(missingDir).writeInt(QStringLiteral("S"), QStringLiteral("K"), 1);
        FAIL() << "no error";
    } catch (const CSettingsWriteError& e) {
        // The message names the path with the system's own separators, and what() carries the same
        // text as UTF-8.
        EXPECT_EQ(e.message(), QStringLiteral("Unable to write to ") + QDir::toNativeSeparators(missingDir));
        EXPECT_EQ(QString::fromUtf8(e.what()), e.message());
    }

    // A path that cannot be opened as a file: nothing there may be destroyed.
    ASSERT_TRUE(QDir(home.dir()).mkdir(QStringLiteral("Busy.INI")));
    // A folder bears the name of the file. The write has to fail without removing or replacing it,
    // which the check below confirms.
    EXPECT_THROW(
        CIniFile(home.file(QStringLiteral("Busy.INI"))).writeInt(QStringLiteral("S"), QStringLiteral("K"), 1),
        CSettingsWriteError);
    EXPECT_TRUE(QFileInfo(home.file(QStringLiteral("Busy.INI"))).isDir());
}

} // namespace
