/*
 * Checks the shipped language files, rus.lng and eng.lng, against the key tables below and against
 * the keys quoted in the program's own sources. The parameterised fixture reads a file from the
 * data folder of the source tree, and the tests judge its raw bytes, the parsed document or the
 * key sets that FileKeys builds. ProgramKeys scans the sources once and shares the result between
 * tests, with SectionOf deciding by prefix which section a key belongs to. One test goes through
 * the program's own lookup in a temporary home, and so has to put the active language back when it
 * is done.
 */
#include <map>
#include <set>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

#include <gtest/gtest.h>

#include "core/language/language.h"
#include "core/platform/cp1251.h"
#include "core/settings/inidocument.h"
#include "support/temphome.h"

namespace {

// Every key the windows and the messages read, by section.
const char* const kMenuKeys[] = {
    "cm_MenuFile",       "cm_NewFile",        "cm_OpenFile",
    "cm_SaveFile",       "cm_SaveAsText",     "cm_Exit",
    "cm_MenuView",       "cm_ControlPanel",   "cm_RecordPanel",
    "cm_ScalePanel",     "cm_MenuMeasuring",  "cm_Start",
    "cm_Stop",           "cm_SetSensorZero",  "cm_MenuSettings",
    "cm_Options",        "cm_SelectPort",     "cm_SelectSkin",
    "cm_SelectLanguage", "cm_Administration", "cm_MenuAdministration",
    "cm_SensorParams",   "cm_PortState",      "cm_MenuHelp",
    "cm_Help",           "cm_AboutSensor",    "cm_AboutProgram",
    "cm_MotorCurve",
};
const char* const kTitleKeys[] = {
    "tt_Moment",
    "tt_Speed",
    "tt_Power",
    "tt_Temperature",
    "tt_DataAveraging",
    "tt_DigitalFilter",
    "tt_SensorType",
    "tt_WaitingResponse",
    "tt_IncreaseCapacity",
    "tt_ConnectError",
    "tt_RecordTime",
    "tt_Grid",
    "tt_Time",
    "tt_ProgramTitle",
    "tt_Apply",
    "tt_Close",
    "tt_DataAveragingOptions",
    "tt_DigitalFilterOptions",
    "tt_Alert",
    "tt_PortSettings",
    "tt_PortNumber",
    "tt_CurrentTorque",
    "tt_SensorID",
    "tt_Save",
    "tt_Default",
    "tt_Set0",
    "tt_ChangeLanguage",
    "tt_SystemEnter",
    "tt_UserName",
    "tt_Password",
    "tt_Operator",
    "tt_Administrator",
    "tt_Developer",
    "tt_WorksNumber",
    "tt_RatingTorque",
    "tt_MaxSpeed",
    "tt_Accuracy",
    "tt_CurvePoints",
};
const char* const kHintKeys[] = {
    "ht_NewFile",
    "ht_OpenFile",
    "ht_SaveFile",
    "ht_SaveAsText",
    "ht_ControlPanel",
    "ht_RecordPanel",
    "ht_ScalePanel",
    "ht_Skins",
    "ht_Help",
    "ht_Exit",
    "ht_Start",
    "ht_Stop",
    "ht_FirstPage",
    "ht_PreviousPage",
    "ht_NextPage",
    "ht_LastPage",
    "ht_ZoomIn",
    "ht_ZoomOut",
    "ht_ZoomInVertik",
    "ht_ZoomInit",
    "ht_ZoomOnePage",
    "ht_ZoomOutVertik",
    "ht_StartRecord",
    "ht_ViewData",
    "ht_ControlPanelTitle",
    "ht_RecordPanelTitle",
    "ht_ScalePanelTitle",
    "ht_DontSaveChanges",
    "ht_SaveChanges",
    "ht_StateSupply",
    "ht_SetNewValue",
};
const char* const kColorKeys[] = {
    "ct_Caption",       "ct_SaveAs",       "ct_Delete",      "ct_SelectColor", "ct_Preview",
    "ct_SetScheme",     "ct_Cancel",       "ct_SchemeTitle", "ct_Background",  "ct_Indicator",
    "ct_Graph",         "ct_BasicColor",   "ct_Edit",        "ct_DigitOn",     "ct_DigitOff",
    "ct_Sigh",          "ct_Alert",        "ct_GraphTorque", "ct_GraphPower",  "ct_GraphSpeed",
    "ct_InternalBkGr",  "ct_ExternalBkGr", "ct_GeneralAxis", "ct_AxisTitle",   "ct_AxisValues",
    "ct_SecondaryAxis",
};
// mas_SaveToFiles is the one entry here without the msg_ prefix. It is looked up in the Messages
// section like the others, which is why SectionOf has a row of its own for mas_.
const char* const kMessageKeys[] = {
    "msg_Error",
    "msg_OpenPortError",
    "msg_UnknownParams",
    "msg_NotResponse",
    "msg_Stop",
    "msg_Warning",
    "msg_StartTime",
    "msg_ParamsChanged",
    "msg_FilterChanged",
    "msg_ExpandedCapacity",
    "msg_NormalCapacity",
    "msg_NewAverTime",
    "msg_FileSaved",
    "msg_Information",
    "msg_MemoryLack",
    "msg_NotSaved",
    "msg_IncompleteFile",
    "msg_NotDataFile",
    "msg_Gathering",
    "msg_StartGathering",
    "msg_Waiting",
    "msg_Accounts",
    "mas_SaveToFiles",
    "msg_DataSaved",
    "msg_DataNotSaved",
    "msg_RecordNotStarted",
    "msg_RecordAborted",
    "msg_SpeedTitle",
    "msg_Overload",
    "msg_Sure",
    "msg_Welcome",
    "msg_Enter",
    "msg_User",
    "msg_IncorrectPassword",
    "msg_AccessDenied",
    "msg_Kilo",
    "msg_Mili",
    "msg_Newton",
    "msg_Watt",
    "msg_Speed",
    "msg_Hertz",
    "msg_No",
    "msg_DeleteCheckedFiles",
    "msg_ReplaceSensorFile",
    "msg_SensorFileNotWritten",
    "msg_SensorChanged",
    "msg_NoUnitSelected",
    "msg_CursorTime",
    "msg_RangeStats",
    "msg_StatQuantity",
    "msg_StatMin",
    "msg_StatMax",
    "msg_StatMean",
    "msg_StatRms",
    "msg_StatCount",
    "msg_StatCopy",
    "msg_StatClose",
};

// The section a key belongs to, by its prefix.
QString SectionOf(const QString& key) {
    // No prefix here is the beginning of another, so the order of the rows does not matter:
    // cm_Exit can only match the first row and gives Menu.
    static const std::pair<const char*, const char*> prefixes[] = {
        {"cm_", "Menu"},   {"tt_", "Titles"},    {"ht_", "Hints"},
        {"ct_", "Colors"}, {"msg_", "Messages"}, {"mas_", "Messages"}};
    for (const auto& [prefix, section] : prefixes)
        if (key.startsWith(QLatin1String(prefix)))
            return QString::fromLatin1(section);
    // An unknown prefix gives an empty name, which differs from every named section, so a stray
    // key in a file shows up as a mismatch in HoldsNoKeyTheProgramDoesNotRead.
    return {};
}

// Every language key the program reads, found where it is written: a quoted literal with one of
// the section prefixes in the program's sources. Windows and messages name their keys in place,
// so a new text cannot be missed by a list kept elsewhere.
const std::map<QString, std::set<QString>>& ProgramKeys() {
    // The lambda runs on the first call only; later calls return a reference to the same map, so
    // the source tree is read once however many tests ask.
    static const std::map<QString, std::set<QString>> keys = [] {
        std::map<QString, std::set<QString>> found;
        // The quotes must stand directly around the key, and group 1 leaves them out. A key put
        // together at run time, or one inside a longer literal, is therefore not found, and a bare
        // prefix such as "cm_" does not match because at least one character has to follow it.
        const QRegularExpression literal(QStringLiteral("\"((?:cm|tt|ht|ct|msg|mas)_[A-Za-z0-9_]+)\""));
        for (const char* folder : {"src", "tools"}) {
            QDirIterator it(SourceDir() + QLatin1Char('/') + QLatin1String(folder),
                            {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile file(it.next());
                // A source that cannot be opened is passed over silently; the size check in
                // HoldsEveryKeyTheProgramReads catches a scan that found next to nothing.
                if (!file.open(QIODevice::ReadOnly))
                    continue;
                const QString text = QString::fromUtf8(file.readAll());
                // The set keeps one copy of a key however many sources quote it.
                for (const QRegularExpressionMatch& m : literal.globalMatch(text))
                    found[SectionOf(m.captured(1))].insert(m.captured(1));
            }
        }
        return found;
    }();
    return keys;
}

// Every key of a file, by section.
std::map<QString, std::set<QString>> FileKeys(const QByteArray& bytes) {
    // Names are kept in the case the file uses, and a key written twice appears once, so this map
    // cannot serve to find duplicates. Keys ahead of the first header would go under an empty
    // section name.
    std::map<QString, std::set<QString>> keys;
    QString section;
    for (const QString& raw : FromCp1251(bytes).split(QStringLiteral("\r\n"))) {
        const QString line = raw.trimmed();
        // For [Menu], six characters long, mid(1, 4) keeps Menu. On other lines eq > 0 rules out
        // both a line without an equals sign (-1) and one with nothing before it (0), and a
        // leading semicolon marks a comment.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
            section = line.mid(1, line.size() - 2);
        else if (const qsizetype eq = line.indexOf(QLatin1Char('='));
                 eq > 0 && !line.startsWith(QLatin1Char(';')))
            keys[section].insert(line.left(eq).trimmed());
    }
    return keys;
}

// One row of the suite. The name also supplies the test's suffix and the label that gtest prints.
struct ShippedFile {
    const char* name;
    // Kept as text because it is compared with the string the file holds; the lookup test converts
    // it with toInt.
    const char* langId;
    const char* error; // what msg_Error reads in it
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of ShippedFile.
// Without it a failure would print the struct as raw bytes.
void PrintTo(const ShippedFile& f, std::ostream* os) {
    *os << f.name;
}

class LanguageFileTest : public ::testing::TestWithParam<ShippedFile> {
protected:
    // EXPECT is used because ASSERT needs a function returning void. If the file does not open,
    // the failure is recorded and the caller goes on with an empty array.
    QByteArray shipped() const {
        QFile file(SourceDir() + QStringLiteral("/data/") + QString::fromUtf8(GetParam().name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        return file.readAll();
    }
};

// Works on the bytes as stored, since decoding first would hide a wrong encoding or line ending.
TEST_P(LanguageFileTest, IsWindows1251WithCrLf) {
    const QByteArray bytes = shipped();
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_FALSE(bytes.contains('\x98')); // the one byte with no character
    EXPECT_FALSE(bytes.startsWith("\xef\xbb\xbf"));
    EXPECT_EQ(ToCp1251(FromCp1251(bytes)), bytes);
    // A line feed without its carriage return raises only the left count: "a\nb\r\n" would give 2
    // against 1.
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
}

TEST_P(LanguageFileTest, HoldsEveryKeyWithAText) {
    const CIniDocument document(shipped());
    // The table is taken by reference to the array itself, not as a pointer, so its length is
    // known and one lambda serves tables of different sizes.
    const auto check = [&document](const char* section, const auto& keys) {
        for (const char* key : keys) {
            const std::optional<QString> value =
                document.value(QString::fromUtf8(section), QString::fromUtf8(key));
            // A missing key fails both checks, a key with nothing after the equals sign only the
            // second, so the output tells the two apart.
            EXPECT_TRUE(value.has_value()) << section << ' ' << key;
            EXPECT_FALSE(value.value_or(QString()).isEmpty()) << section << ' ' << key;
        }
    };
    check("Menu", kMenuKeys);
    check("Titles", kTitleKeys);
    check("Hints", kHintKeys);
    check("Colors", kColorKeys);
    check("Messages", kMessageKeys);
    // The keys of Common carry no section prefix, so neither the tables nor the source scan covers
    // them and they are checked here by name.
    EXPECT_FALSE(
        document.value(QStringLiteral("Common"), QStringLiteral("language")).value_or(QString()).isEmpty());
    EXPECT_EQ(document.value(QStringLiteral("Common"), QStringLiteral("lang_ID")),
              QString::fromUtf8(GetParam().langId));
}

TEST_P(LanguageFileTest, HoldsEveryKeyTheProgramReads) {
    // With an empty scan the loop below would pass without checking anything, hence the ASSERT. If
    // the section is absent altogether, at() throws, which gtest reports as a failure too.
    ASSERT_GT(ProgramKeys().at(QStringLiteral("Messages")).size(), 50u); // the scan finds the sources
    const CIniDocument document(shipped());
    for (const auto& [section, keys] : ProgramKeys())
        for (const QString& key : keys) {
            const std::optional<QString> value = document.value(section, key);
            EXPECT_TRUE(value && !value->isEmpty()) << section.toStdString() << ' ' << key.toStdString();
        }
}

// The reverse of the test above: a text left in a file after the program stopped reading its key
// is reported, as is a key under the wrong header.
TEST_P(LanguageFileTest, HoldsNoKeyTheProgramDoesNotRead) {
    for (const auto& [section, keys] : FileKeys(shipped())) {
        if (section == QStringLiteral("Common"))
            continue;
        for (const QString& key : keys) {
            EXPECT_EQ(SectionOf(key), section) << key.toStdString();
            // find() is used instead of at(), so a section the program does not know gives one
            // failure for each key and not an exception that ends the test.
            const auto read = ProgramKeys().find(section);
            EXPECT_TRUE(read != ProgramKeys().end() && read->second.contains(key))
                << section.toStdString() << ' ' << key.toStdString();
        }
    }
}

// The first of two equal keys wins, so a second one (left by a merge) is a text nobody sees and
// that reads as if it were in force.
TEST_P(LanguageFileTest, HoldsNoKeyTwice) {
    // Goes through the lines itself because the sets of FileKeys would swallow a repeated key.
    const QStringList lines = FromCp1251(shipped()).split(QStringLiteral("\r\n"));
    QString section;
    std::set<QString> seen;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1Char('['))) {
            section = line;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        // The header line goes in front, so equal names in different sections do not clash. Lower
        // case makes cm_Exit and CM_EXIT the same key: both become "[Menu]cm_exit".
        const QString key = section + line.left(equals).trimmed().toLower();
        EXPECT_TRUE(seen.insert(key).second) << key.toStdString();
    }
}

// The English interface shows no Russian word: every text of eng.lng is free of Cyrillic.
TEST(ShippedLanguageFiles, EnglishHoldsNoCyrillicText) {
    QFile file(SourceDir() + QStringLiteral("/data/eng.lng"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The offending lines are collected first, so one failure shows them all. Headers and comment
    // lines are looked at as well as texts.
    QStringList cyrillic;
    for (const QString& line : FromCp1251(file.readAll()).split(QStringLiteral("\r\n")))
        if (std::any_of(line.begin(), line.end(),
                        [](QChar c) { return c.unicode() >= 0x400 && c.unicode() <= 0x4ff; }))
            cyrillic << line;
    EXPECT_TRUE(cyrillic.isEmpty()) << cyrillic.join(QLatin1Char('\n')).toStdString();
}

// Compares the files directly with each other, so a key added to one and forgotten in the other
// fails even if the program does not read it.
TEST(ShippedLanguageFiles, HoldTheSameKeys) {
    const auto keysOf = [](const char* name) {
        QFile file(SourceDir() + QStringLiteral("/data/") + QString::fromLatin1(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        auto keys = FileKeys(file.readAll());
        // Common is left out of the comparison on both sides; what remains must agree in section
        // names and in the exact spelling of keys.
        keys.erase(QStringLiteral("Common"));
        return keys;
    };
    EXPECT_EQ(keysOf("rus.lng"), keysOf("eng.lng"));
}

// Follows the path from a number to a text: with the file in the temporary home, its lang_ID is
// applied and a message is looked up. Getting "default" back would mean that no text was found.
TEST_P(LanguageFileTest, IsTheOneItsNumberSelects) {
    CTempHome home;
    home.copyShipped(QString::fromUtf8(GetParam().name));
    ApplyLanguage(QString::fromUtf8(GetParam().langId).toInt());
    EXPECT_EQ(LookupMessage(QStringLiteral("msg_Error"), QStringLiteral("default")),
              QString::fromUtf8(GetParam().error));
    // The lookup takes no language argument, so the applied one is state that outlives this test.
    // The check above is an EXPECT, which lets this line run even after a mismatch.
    ResetActiveLanguage();
}

// gtest allows only letters, digits and underscores in the suffix, so the dot has to go: substr(0,
// 3) turns rus.lng into rus.
INSTANTIATE_TEST_SUITE_P(Shipped, LanguageFileTest,
                         ::testing::Values(ShippedFile{"rus.lng", "1", "Ошибка"},
                                           ShippedFile{"eng.lng", "0", "Error"}),
                         [](const auto& info) { return std::string(info.param.name).substr(0, 3); });

} // namespace
