/*
 * Runs the language command of the CLI against language files planted in a temporary home and
 * checks its listing, its exit codes and the stored number. The first test follows the number from
 * listing through set to the next listing, and reads it back with ReadLangId to see that rejected
 * arguments leave it alone. The second plants hostile text and a file name that is not UTF-8.
 */
#include "core/platform/cp1251.h"
#include "core/settings/settings.h"
#include "support/clirun.h"
#include "support/temphome.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

SCliRun cli(const QStringList& args) {
    return RunCli(QStringList{QStringLiteral("language")} + args);
}

class CliLanguageTest : public CTempHomeTest {};

} // namespace

TEST_F(CliLanguageTest, ListsTheFilesAndStoresTheNumberTheNextStartApplies) {
    home.write(QStringLiteral("rus.lng"),
               ToCp1251(QStringLiteral("[Common]\r\nlanguage=Русский\r\nlang_ID=1\r\n")));
    home.write(QStringLiteral("eng.lng"), "[Common]\r\nlanguage=English\r\nlang_ID=0\r\n");
    // Without a [Common] section the file is still listed, with number -1 and an empty name.
    home.write(QStringLiteral("x.lng"), "[Menu]\r\n");

    SCliRun run = cli({});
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

// Texts of a planted file reach the terminal only as \xNN, and a file whose name is not UTF-8 is
// listed (and read) by the bytes of its name.
TEST_F(CliLanguageTest, ShowsControlCharactersAsEscapesAndListsANameThatIsNotUtf8) {
    // The size is taken from the array because the text contains a NUL, where a plain C string
    // would end; the 1 subtracted is the closing terminator.
    static const char planted[] = "[Common]\r\nlanguage=Eng\x1b]0;owned\x07lish\\\x00x\r\nlang_ID=0\r\n";
    home.write(QStringLiteral("eng.lng"), QByteArray(planted, sizeof planted - 1));
    // The name is built and opened as raw bytes, since the lone byte E4 is not valid UTF-8 and
    // might not survive a trip through QString.
    const QByteArray latin1Name = QFile::encodeName(home.dir()) + "/deu\xe4.lng";
    const int fd = ::open(latin1Name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    const QByteArray deutsch("[Common]\r\nlanguage=Deutsch\r\nlang_ID=3\r\n");
    ASSERT_EQ(::write(fd, deutsch.constData(), static_cast<size_t>(deutsch.size())), deutsch.size());
    ::close(fd);

    const SCliRun run = cli({});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(run.out.contains(QChar(0x1b)));
    EXPECT_FALSE(run.out.contains(QChar(0x07)));
    EXPECT_FALSE(run.out.contains(QChar(0)));
    // A backslash in the text is itself doubled, so a real one cannot be mistaken for the start of
    // an escape.
    EXPECT_TRUE(run.out.contains(QStringLiteral("* eng.lng  0  Eng\\x1b]0;owned\\x07lish\\\\")))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("\n  deu\\xe4.lng  3  Deutsch\n"))) << run.out.toStdString();
}
