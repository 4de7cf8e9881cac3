/*
 * Checks how the file to open is picked from the command line and how a data file is told by its
 * name.
 */
#include "core/datafile/datafilename.h"

#include <gtest/gtest.h>

TEST(DataFileName, CommandLineFileIsTheFirstArgumentThatIsNoSwitch) {
    // Each list starts with the program's name, which is passed over along with switches and empty
    // arguments; an empty result means no file was given.
    const struct {
        QStringList arguments;
        const char* file;
    } cases[] = {
        {{QStringLiteral("momentrix")}, ""},
        {{QStringLiteral("momentrix"), QStringLiteral("exp.tzu")}, "exp.tzu"},
        {{QStringLiteral("momentrix"), QStringLiteral("-admin"), QStringLiteral("/d/exp.tzu")}, "/d/exp.tzu"},
        {{QStringLiteral("momentrix"), QStringLiteral("a.tzu"), QStringLiteral("b.tzu")}, "a.tzu"},
        {{QStringLiteral("momentrix"), QStringLiteral("-user")}, ""},
        {{QStringLiteral("momentrix"), QString(), QStringLiteral("c.TZU")}, "c.TZU"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandLineFile(c.arguments), QString::fromLatin1(c.file))
            << c.arguments.join(' ').toStdString();
    EXPECT_TRUE(IsDataFileName(QStringLiteral("/a/B.TZU")));
    EXPECT_FALSE(IsDataFileName(QStringLiteral("/a/b.tzu.txt")));
}
