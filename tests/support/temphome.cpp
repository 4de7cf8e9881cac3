#include "support/temphome.h"

#include "core/platform/applocale.h"
#include "core/sensors/currentunits.h"

#include <QDir>
#include <QFile>

#include <filesystem>
#include <system_error>

namespace {

// Tests never touch the real home folder (Qt's settings, the sound server's files): before any test
// runs, HOME and the XDG folders point into the build tree. The GUI tests' main moves them on to a
// temporary folder of each test process.
const bool g_testHomeSet = [] {
    const QString home = BuildDir() + QStringLiteral("/test-home");
    for (const char* sub : {"config", "data", "cache"})
        QDir().mkpath(home + QLatin1Char('/') + QLatin1String(sub));
    const QByteArray path = QFile::encodeName(home);
    qputenv("HOME", path);
    qputenv("XDG_CONFIG_HOME", path + "/config");
    qputenv("XDG_DATA_HOME", path + "/data");
    qputenv("XDG_CACHE_HOME", path + "/cache");
    return true;
}();

} // namespace

CTempHome::CTempHome(const QLocale& locale)
    : m_oldHome(qgetenv("MOMENTRIX_HOME")), m_oldRegistry(qgetenv("MOMENTRIX_REGISTRY")) {
    qputenv("MOMENTRIX_HOME", m_dir.path().toUtf8());
    qputenv("MOMENTRIX_REGISTRY", registryPath().toUtf8());
    AppLocale::set(locale);
    // Each test starts as a fresh program would: no sensor read yet.
    CurrentUnits() = SCurrentUnits{};
}

CTempHome::~CTempHome() {
    qputenv("MOMENTRIX_HOME", m_oldHome);
    qputenv("MOMENTRIX_REGISTRY", m_oldRegistry);
    AppLocale::reset();
    // Qt removes the folder by the names it decodes, which misses a file named in another code page
    // than the locale's; the file system takes the bytes as they are.
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(m_dir.path()).toStdString()),
                                ignored);
}

void CTempHome::write(const QString& name, const QByteArray& bytes) const {
    QFile f(file(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
    f.write(bytes);
}

QByteArray CTempHome::read(const QString& name) const {
    QFile f(file(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void CTempHome::copyShipped(const QString& name) const {
    const QString from = BuildDir() + QLatin1Char('/') + name;
    QFile::remove(file(name));
    ASSERT_TRUE(QFile::copy(from, file(name))) << from.toStdString();
}

QString SourceDir() {
    return qEnvironmentVariable("MOMENTRIX_SOURCE_DIR", QStringLiteral(MOMENTRIX_SOURCE_DIR_DEFAULT));
}

QString BuildDir() {
    return qEnvironmentVariable("MOMENTRIX_BUILD_DIR", QStringLiteral(MOMENTRIX_BUILD_DIR_DEFAULT));
}
