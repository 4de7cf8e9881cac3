// The GUI tests run with a home folder of their own, so Qt and the sound server write nothing into
// the real one.
#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

TEST(TestHomeTest, HomeAndXdgFoldersAreATemporaryFolder) {
    const QString temp = QDir::tempPath();
    EXPECT_TRUE(QDir::homePath().startsWith(temp)) << QDir::homePath().toStdString();
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        EXPECT_TRUE(qEnvironmentVariable(name).startsWith(QDir::homePath())) << name;
    EXPECT_TRUE(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).startsWith(QDir::homePath()));
}
