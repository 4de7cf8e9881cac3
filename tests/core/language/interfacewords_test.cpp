// Factory texts of sensor records, series titles and unit words follow the interface language;
// texts a user typed stay as they are.
#include "core/language/interfacewords.h"

#include <gtest/gtest.h>

#include "core/chart/charttitles.h"
#include "core/display/displayrules.h"
#include "core/language/language.h"
#include "support/temphome.h"

namespace {

class InterfaceWordsTest : public CTempHomeTest {
protected:
    void SetUp() override {
        ResetActiveLanguage();
        home.copyShipped(QStringLiteral("eng.lng"));
        home.copyShipped(QStringLiteral("rus.lng"));
    }
    void TearDown() override { ResetActiveLanguage(); }
};

struct ShownCase {
    const char* stored;
    const char* english;
};

// The factory table's texts, the units a record built from an ID carries (with the Russian and
// the English prefixes), and texts an administrator typed.
const ShownCase kSensorTexts[] = {
    {"Датчик крутящего момента", "Torque Sensor"},
    {"Датчик силы", "Force Sensor"},
    {"Крутящий момент", "Torque"},
    {"Сила", "Force"},
    {"Нм", "N·m"},
    {"кНм", "kN·m"},
    {"мНм", "mN·m"},
    {"kНм", "kN·m"},
    {"Н", "N"},
    {"кН", "kN"},
    {"mН", "mN"},
    {"Датчик крутящего момента стенда 3", "Датчик крутящего момента стенда 3"},
    {"Крутящий момент ", "Крутящий момент "},
    {"Нм·с", "Нм·с"},
    {"", ""},
    {"lbf·ft", "lbf·ft"},
};

TEST_F(InterfaceWordsTest, FactoryTextsFollowTheLanguageAndTypedTextsStay) {
    for (const ShownCase& c : kSensorTexts)
        EXPECT_EQ(ShownSensorText(QString::fromUtf8(c.stored)), QString::fromUtf8(c.stored)) << c.stored;
    ApplyLanguage(0);
    for (const ShownCase& c : kSensorTexts)
        EXPECT_EQ(ShownSensorText(QString::fromUtf8(c.stored)), QString::fromUtf8(c.english)) << c.stored;
    ApplyLanguage(1);
    for (const ShownCase& c : kSensorTexts)
        EXPECT_EQ(ShownSensorText(QString::fromUtf8(c.stored)), QString::fromUtf8(c.stored)) << c.stored;
}

TEST_F(InterfaceWordsTest, ProgramSeriesTitlesFollowTheLanguageAndSlotTitlesStay) {
    const std::pair<const char*, const char*> cases[] = {
        {"Крутящий момент 1", "Torque 1"}, {"Мощность 2", "Power 2"},
        {"Частота 4", "Speed 4"},          {"Частота 5", "Частота 5"},
        {"Sensor 1", "Sensor 1"},          {"Мощность двигателя", "Мощность двигателя"},
        {"Мощность 12", "Мощность 12"},
    };
    ApplyLanguage(0);
    for (const auto& [stored, shown] : cases)
        EXPECT_EQ(ShownSeriesTitle(QString::fromUtf8(stored)), QString::fromUtf8(shown)) << stored;
    ApplyLanguage(1);
    for (const auto& [stored, shown] : cases)
        EXPECT_EQ(ShownSeriesTitle(QString::fromUtf8(stored)), QString::fromUtf8(stored)) << stored;
}

TEST_F(InterfaceWordsTest, PowerUnitsAndAxisTitlesComeFromTheLanguageFile) {
    const std::array<const char*, 5> russian = {"мкВт", "мВт", "Вт", "кВт", "МВт"};
    const std::array<const char*, 5> english = {"µW", "mW", "W", "kW", "MW"};
    for (std::size_t i = 0; i < russian.size(); ++i)
        EXPECT_EQ(display::PowerUnitTable()[i], QString::fromUtf8(russian[i]));
    ApplyLanguage(0);
    for (std::size_t i = 0; i < english.size(); ++i)
        EXPECT_EQ(display::PowerUnitTable()[i], QString::fromUtf8(english[i]));
    EXPECT_EQ(Chart::PowerAxisTitle(2), QStringLiteral("Power, kW"));
    EXPECT_EQ(
        Chart::TorqueAxisTitle(Chart::SUnits{QStringLiteral("Крутящий момент"), QStringLiteral("кНм"), 2}),
        QString::fromUtf8("Torque, kN·m"));
    EXPECT_EQ(CurrentInterfaceWords().slotLetter, QStringLiteral("S"));
    ApplyLanguage(1);
    EXPECT_EQ(Chart::PowerAxisTitle(1), QStringLiteral("Мощность, Вт"));
    EXPECT_EQ(CurrentInterfaceWords().slotLetter, QStringLiteral("Д"));
    ResetActiveLanguage();
    EXPECT_EQ(display::PowerUnitTable()[3], QStringLiteral("кВт"));
}

TEST_F(InterfaceWordsTest, AKeyMissingFromTheFileKeepsTheBuiltInWord) {
    home.write(QStringLiteral("eng.lng"), "[Messages]\r\nmsg_KiloWatt=kW\r\n");
    ApplyLanguage(0);
    EXPECT_EQ(display::PowerUnitTable()[3], QStringLiteral("kW"));
    EXPECT_EQ(display::PowerUnitTable()[4], QStringLiteral("МВт"));
    EXPECT_EQ(ShownSensorText(QStringLiteral("Нм")), QStringLiteral("Нм"));
}

} // namespace
