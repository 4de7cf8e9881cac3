// Tests run with a home folder inside the build tree, never the real one.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fstream>
#include <optional>

#include <gtest/gtest.h>

#include "support/temphome.h"

TEST(TestHomeTest, HomeIsInsideTheBuildTree) {
    EXPECT_TRUE(QDir(qEnvironmentVariable("HOME")).absolutePath().startsWith(QDir(BuildDir()).absolutePath()))
        << qEnvironmentVariable("HOME").toStdString();
    EXPECT_TRUE(qEnvironmentVariable("XDG_CONFIG_HOME").startsWith(qEnvironmentVariable("HOME")));
}

TEST(TestHomeTest, TheFolderGoesWithEverythingInItWhateverItsNames) {
    std::optional<CTempHome> home(std::in_place);
    const QString folder = home->dir();
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("sub")));
    // "данные" in Windows-1251: bytes that are no UTF-8, as a user in an 8-bit locale names a file.
    const QByteArray native = QFile::encodeName(folder) + "/sub/\xe4\xe0\xed\xed\xfb\xe5.tzu";
    std::ofstream(native.toStdString()) << "x";
    ASSERT_TRUE(std::ifstream(native.toStdString()).good());
    home.reset();
    EXPECT_FALSE(QFileInfo::exists(folder)) << folder.toStdString();
}
