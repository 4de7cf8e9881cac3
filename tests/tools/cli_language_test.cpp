#include "core/platform/cp1251.h"
#include "core/settings/settings.h"
#include "support/clirun.h"
#include "support/temphome.h"

namespace {

CliRun cli(const QStringList& args) {
    return RunCli(QStringList{QStringLiteral("language")} + args);
}

class CliLanguageTest : public TempHomeTest {};

} // namespace

TEST_F(CliLanguageTest, ListsTheFilesAndStoresTheNumberTheNextStartApplies) {
    home.write(QStringLiteral("rus.lng"),
               ToCp1251(QStringLiteral("[Common]\r\nlanguage=Русский\r\nlang_ID=1\r\n")));
    home.write(QStringLiteral("eng.lng"), "[Common]\r\nlanguage=English\r\nlang_ID=0\r\n");
    home.write(QStringLiteral("x.lng"), "[Menu]\r\n");

    CliRun run = cli({});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, QStringLiteral("Stored language number: 0 (applies eng.lng)\n"
                                      "* eng.lng  0  English\n"
                                      "  rus.lng  1  Русский\n"
                                      "  x.lng  -1  \n"));

    ASSERT_EQ(cli({QStringLiteral("set"), QStringLiteral("1")}).exitCode, 0);
    EXPECT_EQ(ReadLangId(), 1);
    run = cli({});
    EXPECT_TRUE(run.out.contains(QStringLiteral("* rus.lng  1")));

    EXPECT_EQ(cli({QStringLiteral("set"), QStringLiteral("one")}).exitCode, 2);
    EXPECT_EQ(cli({QStringLiteral("unknown")}).exitCode, 2);
    EXPECT_EQ(ReadLangId(), 1);
}
