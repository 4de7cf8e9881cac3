#include "core/platform/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

#ifdef Q_OS_WIN
const QString kNativeKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\KALDEX\\Momentrix");
#endif

QString iniPath() {
    const QString overridden = qEnvironmentVariable("MOMENTRIX_REGISTRY");
    if (!overridden.isEmpty())
        return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/KALDEX/Momentrix.ini");
}

bool useIniFile() {
#ifdef Q_OS_WIN
    return !qEnvironmentVariableIsEmpty("MOMENTRIX_REGISTRY");
#else
    return true;
#endif
}

} // namespace

QString RegistryKey::location() {
#ifdef Q_OS_WIN
    if (!useIniFile())
        return kNativeKey;
#endif
    return iniPath();
}

bool RegistryKey::exists() {
#ifdef Q_OS_WIN
    if (!useIniFile()) {
        QSettings parent(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\KALDEX"), QSettings::NativeFormat);
        return parent.childGroups().contains(QStringLiteral("Momentrix"), Qt::CaseInsensitive);
    }
#endif
    return QFileInfo::exists(iniPath());
}

RegistryKey::RegistryKey(OpenResult result, bool writable) : m_result(result), m_writable(writable) {
    if (result != OpenResult::Opened)
        return;
#ifdef Q_OS_WIN
    if (!useIniFile()) {
        m_settings = std::make_unique<QSettings>(kNativeKey, QSettings::NativeFormat);
        return;
    }
#endif
    m_settings = std::make_unique<QSettings>(iniPath(), QSettings::IniFormat);
}

RegistryKey RegistryKey::openReadOnly() {
    if (!exists())
        return RegistryKey(OpenResult::Missing, false);
    if (useIniFile()) {
        QFile file(iniPath());
        if (!file.open(QIODevice::ReadOnly))
            return RegistryKey(OpenResult::CannotOpen, false);
    }
    RegistryKey key(OpenResult::Opened, false);
    if (key.m_settings->status() != QSettings::NoError)
        return RegistryKey(OpenResult::CannotOpen, false);
    return key;
}

RegistryKey RegistryKey::openOrCreate() {
    if (useIniFile()) {
        const QString path = iniPath();
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return RegistryKey(OpenResult::CannotOpen, false);
        // Opening for append creates the file when missing and proves it can be written.
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite | QIODevice::Append))
            return RegistryKey(OpenResult::CannotOpen, false);
    }
    RegistryKey key(OpenResult::Opened, true);
    if (!key.m_settings->isWritable())
        return RegistryKey(OpenResult::CannotOpen, false);
    return key;
}

RegistryKey::RegistryKey(RegistryKey&&) noexcept = default;
RegistryKey& RegistryKey::operator=(RegistryKey&&) noexcept = default;

RegistryKey::~RegistryKey() {
    if (m_settings && m_writable)
        m_settings->sync();
}

bool RegistryKey::valueExists(const QString& name) const {
    return m_settings && m_settings->contains(name);
}

std::optional<qint32> RegistryKey::readInt(const QString& name) const {
    if (!valueExists(name))
        return std::nullopt;
    bool ok = false;
    const qint32 value = m_settings->value(name).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<QString> RegistryKey::readString(const QString& name) const {
    if (!valueExists(name))
        return std::nullopt;
    return m_settings->value(name).toString();
}

void RegistryKey::writeInt(const QString& name, qint32 value) {
    if (m_settings && m_writable)
        m_settings->setValue(name, value);
}

void RegistryKey::writeString(const QString& name, const QString& value) {
    if (m_settings && m_writable)
        m_settings->setValue(name, value);
}

bool RegistryKey::flush() {
    if (!m_settings || !m_writable)
        return false;
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}
