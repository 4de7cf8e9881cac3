// GUI tests run the real windows on the offscreen platform; one application object for the whole run,
// the program's own, so that exceptions reaching the event loop are handled as in the program.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "gui/common/application.h"

int main(int argc, char** argv) {
    // The real home folder stays untouched (Qt's file-dialog settings, the sound server's files):
    // HOME and the XDG folders are a temporary folder of this test process.
    const QTemporaryDir home;
    if (home.isValid()) {
        const QByteArray path = QFile::encodeName(home.path());
        for (const char* sub : {"config", "data", "cache", "runtime"})
            QDir(home.path()).mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(home.path() + QStringLiteral("/runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("HOME", path);
        qputenv("XDG_CONFIG_HOME", path + "/config");
        qputenv("XDG_DATA_HOME", path + "/data");
        qputenv("XDG_CACHE_HOME", path + "/cache");
        qputenv("XDG_RUNTIME_DIR", path + "/runtime");
    }
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    ::testing::InitGoogleTest(&argc, argv);
    CApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
