#include "core/platform/registry.h"

#include "support/temphome.h"

#include <QFile>

#include <unistd.h>

class RegistryTest : public TempHomeTest {};

TEST_F(RegistryTest, MissingKeyIsObservableAndNotCreatedByReading) {
    EXPECT_FALSE(RegistryKey::exists());
    EXPECT_EQ(RegistryKey::openReadOnly().result(), RegistryKey::OpenResult::Missing);
    EXPECT_FALSE(QFile::exists(home.registryPath()));
}

TEST_F(RegistryTest, WriteThenReadBack) {
    {
        RegistryKey key = RegistryKey::openOrCreate();
        ASSERT_TRUE(key.isOpen());
        key.writeInt(QStringLiteral("WindowState"), 2);
        key.writeString(QStringLiteral("DefaultSensor"), QStringLiteral("РВ31 2500 Нм"));
        EXPECT_TRUE(key.flush());
    }
    RegistryKey key = RegistryKey::openReadOnly();
    ASSERT_TRUE(key.isOpen());
    EXPECT_EQ(key.readInt(QStringLiteral("WindowState")), 2);
    EXPECT_EQ(key.readString(QStringLiteral("DefaultSensor")), QStringLiteral("РВ31 2500 Нм"));
    EXPECT_FALSE(key.readInt(QStringLiteral("Left")).has_value());
}

TEST_F(RegistryTest, UnreadableKeyCannotBeOpened) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    home.write(QStringLiteral("registry.ini"), "[General]\nLeft=1\n");
    QFile::setPermissions(home.registryPath(), QFileDevice::Permissions{});
    EXPECT_TRUE(RegistryKey::exists());
    EXPECT_EQ(RegistryKey::openReadOnly().result(), RegistryKey::OpenResult::CannotOpen);
}

TEST_F(RegistryTest, KeyInUnwritablePlaceCannotBeCreated) {
    // A regular file where the key's folder should be: no user, root included, can create it.
    home.write(QStringLiteral("blocker"), "x");
    qputenv("MOMENTRIX_REGISTRY", home.file(QStringLiteral("blocker/registry.ini")).toUtf8());
    EXPECT_EQ(RegistryKey::openOrCreate().result(), RegistryKey::OpenResult::CannotOpen);
}
