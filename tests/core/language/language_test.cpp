#include "core/language/language.h"

#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "core/platform/cp1251.h"
#include "support/temphome.h"

namespace {

// Registers a group for the life of a test, so no group outlives the objects it writes to.
class ScopedGroup {
public:
    ScopedGroup(int order, LanguageGroup group) : m_id(RegisterLanguageGroup(order, std::move(group))) {}
    ~ScopedGroup() { UnregisterLanguageGroup(m_id); }
    ScopedGroup(const ScopedGroup&) = delete;
    ScopedGroup& operator=(const ScopedGroup&) = delete;
    int id() const { return m_id; }

private:
    int m_id;
};

class LanguageTest : public CTempHomeTest {
protected:
    void SetUp() override { ResetActiveLanguage(); }
    void TearDown() override { ResetActiveLanguage(); }
    void writeLanguage(const QString& name, const QString& text) { home.write(name, ToCp1251(text)); }
};

TEST_F(LanguageTest, FileNameByNumber) {
    EXPECT_EQ(LanguageFileName(1), QStringLiteral("rus.lng"));
    EXPECT_EQ(LanguageFileName(0), QStringLiteral("eng.lng"));
    EXPECT_EQ(LanguageFileName(2), QStringLiteral("eng.lng"));
    EXPECT_EQ(LanguageFileName(-1), QStringLiteral("eng.lng"));
}

TEST_F(LanguageTest, MessagesAreDefaultsBeforeTheFirstApply) {
    writeLanguage(QStringLiteral("eng.lng"), QStringLiteral("[Messages]\r\nmsg_Error=Error\r\n"));
    EXPECT_TRUE(ActiveLanguagePath().isEmpty());
    EXPECT_EQ(LookupMessage(QStringLiteral("msg_Error"), QStringLiteral("Ошибка")), QStringLiteral("Ошибка"));
}

TEST_F(LanguageTest, ActivePathIsSetEvenWithoutTheFile) {
    ApplyLanguage(7);
    EXPECT_EQ(ActiveLanguagePath(), home.file(QStringLiteral("eng.lng")));
    EXPECT_EQ(LookupMessage(QStringLiteral("msg_Error"), QStringLiteral("Ошибка")), QStringLiteral("Ошибка"));
    ApplyLanguage(1);
    EXPECT_EQ(ActiveLanguagePath(), home.file(QStringLiteral("rus.lng")));
}

TEST_F(LanguageTest, LookupMessageReadsTheFileAnewEachTime) {
    writeLanguage(QStringLiteral("rus.lng"),
                  QStringLiteral("[messages]\r\nMSG_STOP=Стоп?\r\nmsg_Error=\r\n"));
    ApplyLanguage(1);
    EXPECT_EQ(LookupMessage(QStringLiteral("msg_Stop"), QStringLiteral("d")), QStringLiteral("Стоп?"));
    EXPECT_EQ(LookupMessage(QStringLiteral("msg_Error"), QStringLiteral("Ошибка")),
              QString()); // empty, not default
    EXPECT_EQ(LookupMessage(QStringLiteral("msg_Sure"), QStringLiteral("Уверены?")),
              QStringLiteral("Уверены?"));

    writeLanguage(QStringLiteral("rus.lng"), QStringLiteral("[Messages]\r\nmsg_Stop=Остановить сейчас?\r\n"));
    EXPECT_EQ(LookupMessage(QStringLiteral("msg_Stop"), QStringLiteral("d")),
              QStringLiteral("Остановить сейчас?"));
    QFile::remove(home.file(QStringLiteral("rus.lng")));
    EXPECT_EQ(LookupMessage(QStringLiteral("msg_Stop"), QStringLiteral("d")), QStringLiteral("d"));
}

// What each rule yields for one key in the three states a language file can leave it in.
struct RuleCase {
    const char* name;
    const char* file;            // nullptr: no language file at all
    const char* byDefault;       // default rule, default "Def", suffix ","
    std::optional<QString> keep; // keep rule, suffix " >>"
    const char* hintWithCurrent; // hint rule, target has the hint "old"
};

void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.name;
}

class LanguageRuleTest : public LanguageTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(LanguageRuleTest, RulesYield) {
    const RuleCase& c = GetParam();
    if (c.file)
        writeLanguage(QStringLiteral("eng.lng"), QString::fromUtf8(c.file));
    QString byDefault;
    std::optional<QString> keep;
    QString hintWithCurrent;
    QString hintWithoutCurrent = QStringLiteral("unset");
    const ScopedGroup group(10, [&](CLanguageReader& r) {
        byDefault = r.byDefault(QStringLiteral("Titles"), QStringLiteral("tt_Moment"), QStringLiteral("Def"),
                                QStringLiteral(","));
        r.setSection(QStringLiteral("Titles"));
        keep = r.keep(QStringLiteral("tt_Moment"), QStringLiteral(" >>"));
        hintWithCurrent = r.hint(QStringLiteral("tt_Moment"), QStringLiteral("old"));
        hintWithoutCurrent = r.hint(QStringLiteral("tt_Moment"), QString());
    });
    ApplyLanguage(0);
    EXPECT_EQ(byDefault, QString::fromUtf8(c.byDefault));
    EXPECT_EQ(keep, c.keep);
    EXPECT_EQ(hintWithCurrent, QString::fromUtf8(c.hintWithCurrent));
    EXPECT_EQ(hintWithoutCurrent, QString()); // a target without a hint stays without one
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageRuleTest,
    ::testing::Values(RuleCase{"missingFile", nullptr, "Def,", std::nullopt, ""},
                      RuleCase{"missingKey", "[Titles]\r\ntt_Speed=Speed\r\n", "Def,", std::nullopt, ""},
                      RuleCase{"keyInAnotherSection", "[Hints]\r\ntt_Moment=Torque\r\n", "Def,", std::nullopt,
                               ""},
                      RuleCase{"emptyValue", "[Titles]\r\ntt_Moment=\r\n", ",", std::nullopt, ""},
                      RuleCase{"text", "[titles]\r\nTT_MOMENT = Torque \r\n", "Torque,",
                               QStringLiteral("Torque >>"), "Torque"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LanguageTest, KeepAndHintReadTheCurrentSectionUnlessOneIsNamed) {
    writeLanguage(QStringLiteral("rus.lng"),
                  QStringLiteral("[Menu]\r\ncm_Options=Параметры\r\n[Titles]\r\ntt_Apply=Применить\r\n"
                                 "[Hints]\r\nht_Start=Старт\r\n"));
    std::vector<std::optional<QString>> seen;
    QString hint;
    const ScopedGroup group(90, [&](CLanguageReader& r) {
        r.setSection(QStringLiteral("Titles"));
        seen.push_back(r.keepIn(QStringLiteral("Menu"), QStringLiteral("cm_Options")));
        seen.push_back(r.keep(QStringLiteral("tt_Apply")));
        seen.push_back(r.keep(QStringLiteral("cm_Options"))); // not in the current section
        r.setSection(QStringLiteral("Hints"));
        hint = r.hint(QStringLiteral("ht_Start"), QStringLiteral("Начать измерения"));
        seen.push_back(r.read(QStringLiteral("Titles"), QStringLiteral("nothing"), QStringLiteral("raw")));
    });
    ApplyLanguage(1);
    EXPECT_EQ(seen,
              (std::vector<std::optional<QString>>{QStringLiteral("Параметры"), QStringLiteral("Применить"),
                                                   std::nullopt, QStringLiteral("raw")}));
    EXPECT_EQ(hint, QStringLiteral("Старт"));
}

TEST_F(LanguageTest, HintsClearedByOneLanguageStayClearedUnderTheNext) {
    writeLanguage(QStringLiteral("rus.lng"), QStringLiteral("[Hints]\r\nht_NewFile=Новый файл\r\n"));
    QString hint = QStringLiteral("Новый файл");
    const ScopedGroup group(40, [&](CLanguageReader& r) {
        r.setSection(QStringLiteral("Hints"));
        hint = r.hint(QStringLiteral("ht_NewFile"), hint);
    });
    ApplyLanguage(0); // no eng.lng: the hint is cleared
    EXPECT_EQ(hint, QString());
    ApplyLanguage(1); // the key is there, but the hint rule only replaces hints that exist
    EXPECT_EQ(hint, QString());
}

TEST_F(LanguageTest, GroupsRunInAscendingOrderThenInRegistrationOrder) {
    std::vector<int> ran;
    const ScopedGroup late(150, [&](CLanguageReader&) { ran.push_back(150); });
    const ScopedGroup first(10, [&](CLanguageReader&) { ran.push_back(10); });
    const ScopedGroup sameA(90, [&](CLanguageReader&) { ran.push_back(91); });
    const ScopedGroup sameB(90, [&](CLanguageReader&) { ran.push_back(92); });
    {
        const ScopedGroup gone(20, [&](CLanguageReader&) { ran.push_back(20); });
    }
    ApplyLanguage(0);
    EXPECT_EQ(ran, (std::vector<int>{10, 91, 92, 150}));
}

TEST_F(LanguageTest, GroupUnregisteredDuringAnApplyDoesNotRun) {
    std::vector<int> ran;
    int laterId = 0;
    int addedId = 0;
    const ScopedGroup closer(10, [&](CLanguageReader&) {
        ran.push_back(10);
        UnregisterLanguageGroup(laterId); // a window going away while texts are applied
        if (!addedId)
            addedId = RegisterLanguageGroup(5, [&](CLanguageReader&) { ran.push_back(5); });
    });
    laterId = RegisterLanguageGroup(20, [&](CLanguageReader&) { ran.push_back(20); });
    ApplyLanguage(0);
    EXPECT_EQ(ran, (std::vector<int>{10}));
    ApplyLanguage(0); // the group added meanwhile takes part from the next apply on
    EXPECT_EQ(ran, (std::vector<int>{10, 5, 10}));
    UnregisterLanguageGroup(addedId);
}

} // namespace
