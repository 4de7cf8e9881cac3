/*
 * Drives the registry key through open, read, write and flush, with a file in the test's home
 * folder behind it. Opening read-only reports a missing store, while openOrCreate makes one;
 * result() tells a missing store from one that cannot be opened. Some tests then look at the file
 * itself for its existence, its mode, or what a planted link points to.
 */
#include "core/platform/registry.h"

#include "support/plantedvictim.h"
#include "support/temphome.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

class RegistryTest : public CTempHomeTest {};

TEST_F(RegistryTest, MissingKeyIsObservableAndNotCreatedByReading) {
    EXPECT_FALSE(CRegistryKey::exists());
    EXPECT_EQ(CRegistryKey::openReadOnly().result(), CRegistryKey::OpenResult::Missing);
    EXPECT_FALSE(QFile::exists(home.registryPath()));
}

TEST_F(RegistryTest, WriteThenReadBack) {
    {
        // The scope ends the writing key before the reading one opens, so the values must come
        // from the store and not from the first object.
        CRegistryKey key = CRegistryKey::openOrCreate();
        ASSERT_TRUE(key.isOpen());
        key.writeInt(QStringLiteral("WindowState"), 2);
        key.writeString(QStringLiteral("DefaultSensor"), QStringLiteral("РВ31 2500 Нм"));
        EXPECT_TRUE(key.flush());
    }
    CRegistryKey key = CRegistryKey::openReadOnly();
    ASSERT_TRUE(key.isOpen());
    EXPECT_EQ(key.readInt(QStringLiteral("WindowState")), 2);
    EXPECT_EQ(key.readString(QStringLiteral("DefaultSensor")), QStringLiteral("РВ31 2500 Нм"));
    // An absent value is an empty optional, which a caller can tell from a stored 0.
    EXPECT_FALSE(key.readInt(QStringLiteral("Left")).has_value());
}

TEST_F(RegistryTest, UnreadableKeyCannotBeOpened) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    home.write(QStringLiteral("registry.ini"), "[General]\nLeft=1\n");
    // Mode 0000 blocks reading the file, but seeing that it exists takes access to its folder
    // only, so exists() stays true.
    QFile::setPermissions(home.registryPath(), QFileDevice::Permissions{});
    EXPECT_TRUE(CRegistryKey::exists());
    EXPECT_EQ(CRegistryKey::openReadOnly().result(), CRegistryKey::OpenResult::CannotOpen);
}

TEST_F(RegistryTest, KeyInUnwritablePlaceCannotBeCreated) {
    // A regular file where the key's folder should be: no user, root included, can create it.
    home.write(QStringLiteral("blocker"), "x");
    qputenv("MOMENTRIX_REGISTRY", home.file(QStringLiteral("blocker/registry.ini")).toUtf8());
    EXPECT_EQ(CRegistryKey::openOrCreate().result(), CRegistryKey::OpenResult::CannotOpen);
}

TEST_F(RegistryTest, NewStoreIsReadableByItsOwnerOnly) {
    // Under umask 022 an ordinary new file would get 0644, so 0600 has to come from the store
    // itself.
    const mode_t old = ::umask(022);
    {
        CRegistryKey key = CRegistryKey::openOrCreate();
        ASSERT_TRUE(key.isOpen());
        key.writeInt(QStringLiteral("WindowState"), 1);
        EXPECT_TRUE(key.flush());
    }
    ::umask(old);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(home.registryPath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(RegistryTest, StoreThatIsALinkPlantedByAnotherUserIsNotWrittenThrough) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can plant a link owned by another user";
    const CPlantedVictim planted;
    ASSERT_TRUE(planted.made());
    const QString& victim = planted.path();
    ASSERT_TRUE(QFile::link(victim, home.registryPath()));
    // lchown changes the link's owner; chown would follow the link and give away the victim
    // instead.
    ASSERT_EQ(::lchown(QFile::encodeName(home.registryPath()).constData(), 65534, 65534), 0);
    {
        CRegistryKey key = CRegistryKey::openOrCreate();
        EXPECT_EQ(key.result(), CRegistryKey::OpenResult::CannotOpen);
        // Writing to a key that failed to open must have no effect. The victim is checked after
        // the scope, so a write put off until the destructor would show as well.
        key.writeInt(QStringLiteral("WindowState"), 2);
    }
    EXPECT_EQ(planted.contents(), QByteArray("precious"));
}
