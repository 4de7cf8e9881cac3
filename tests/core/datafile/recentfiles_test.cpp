/*
 * Checks the list of recently used files on two levels. Added and Removed are exercised on plain
 * lists: they take the old list and a path and return the new list, touching no storage. Store and
 * Load are then tested together through the registry of a temporary home, so that Load sees what
 * Store wrote or what the test planted by hand. Paths() builds the inputs and the expected lists
 * in the same form, which lets the cases name files by a letter or digit.
 */
#include "core/datafile/recentfiles.h"

#include "core/platform/registry.h"
#include "support/temphome.h"

#include <gtest/gtest.h>

namespace {

QStringList Paths(std::initializer_list<const char*> names) {
    QStringList list;
    for (const char* name : names)
        list.append(QStringLiteral("/data/%1.tzu").arg(QString::fromLatin1(name)));
    return list;
}

} // namespace

// The limit shown here is eight entries: adding 9 to a full list drops 8, the oldest. Adding 8 to
// the same list drops nothing, because the entry moves to the front instead of counting twice.
TEST(RecentFiles, AddingPutsTheFileFirstOnceAndKeepsTheLimit) {
    const struct {
        QStringList before;
        const char* added;
        QStringList after;
    } cases[] = {
        {{}, "a", Paths({"a"})},
        {Paths({"a", "b"}), "c", Paths({"c", "a", "b"})},
        {Paths({"a", "b", "c"}), "b", Paths({"b", "a", "c"})},
        {Paths({"a", "b", "c"}), "a", Paths({"a", "b", "c"})},
        {Paths({"1", "2", "3", "4", "5", "6", "7", "8"}), "9",
         Paths({"9", "1", "2", "3", "4", "5", "6", "7"})},
        {Paths({"1", "2", "3", "4", "5", "6", "7", "8"}), "8",
         Paths({"8", "1", "2", "3", "4", "5", "6", "7"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.added);
        EXPECT_EQ(RecentFiles::Added(c.before, QStringLiteral("/data/%1.tzu").arg(QLatin1String(c.added))),
                  c.after);
    }
    // Two spellings of one file are one entry.
    EXPECT_EQ(RecentFiles::Added(Paths({"a", "b"}), QStringLiteral("/data/x/../b.tzu")), Paths({"b", "a"}));
    EXPECT_EQ(RecentFiles::Removed(Paths({"a", "b", "c"}), QStringLiteral("/data/b.tzu")), Paths({"a", "c"}));
}

TEST(RecentFiles, ListSurvivesTheRegistryWithoutGapsOrRepeats) {
    CTempHome home;
    EXPECT_TRUE(RecentFiles::Load().isEmpty()); // no key yet
    ASSERT_TRUE(RecentFiles::Store(Paths({"a", "b", "c"})));
    EXPECT_EQ(RecentFiles::Load(), Paths({"a", "b", "c"}));
    ASSERT_TRUE(RecentFiles::Store(Paths({"c"})));
    EXPECT_EQ(RecentFiles::Load(), Paths({"c"})); // the old entries are emptied, not left behind

    // A store edited by hand: gaps and repeats are skipped.
    {
        CRegistryKey key = CRegistryKey::openOrCreate();
        key.writeString(QStringLiteral("RecentFile1"), QStringLiteral("/data/a.tzu"));
        key.writeString(QStringLiteral("RecentFile2"), QString());
        key.writeString(QStringLiteral("RecentFile3"), QStringLiteral("/data/a.tzu"));
        key.writeString(QStringLiteral("RecentFile4"), QStringLiteral("/data/d.tzu"));
        ASSERT_TRUE(key.flush());
    }
    EXPECT_EQ(RecentFiles::Load(), Paths({"a", "d"}));

    // Entries the menu could not show or the file system could not be asked about are no entries.
    home.write(QStringLiteral("registry.ini"),
               QByteArray("[General]\nRecentFile1=relative.tzu\nRecentFile2=/data/a\\x1b[31m.tzu\n"
                          "RecentFile3=/data/b.tzu\nRecentFile4=@Variant(\\0\\0\\0\\n\\0\\0\\0\\0)\n"
                          "RecentFile5=/") +
                   QByteArray(5000, 'x') + "\nRecentFile6=/data/c.tzu\n");
    EXPECT_EQ(RecentFiles::Load(), Paths({"b", "c"}));
}
