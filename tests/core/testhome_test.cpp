// Tests run with a home folder inside the build tree, never the real one.
#include <QDir>

#include <gtest/gtest.h>

#include "support/temphome.h"

TEST(TestHomeTest, HomeIsInsideTheBuildTree) {
    EXPECT_TRUE(QDir(qEnvironmentVariable("HOME")).absolutePath().startsWith(QDir(BuildDir()).absolutePath()))
        << qEnvironmentVariable("HOME").toStdString();
    EXPECT_TRUE(qEnvironmentVariable("XDG_CONFIG_HOME").startsWith(qEnvironmentVariable("HOME")));
}
