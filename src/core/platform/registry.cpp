/*
 * Keeps the program's named values in a QSettings object, backed by the native registry on Windows
 * or by an INI file elsewhere and wherever MOMENTRIX_REGISTRY is set. openReadOnly() checks the
 * store and loads it without a lock. openOrCreate() locks the INI file, prepares it, and leaves
 * the lock with the key, so reading, changing and writing back form one update. Changes are
 * written by flush() or at the latest by the destructor.
 */
#include "core/platform/registry.h"

#include "core/platform/filelock.h"
#include "core/platform/filename.h"
#include "core/platform/readfile.h"
#include "core/platform/registrystore.h"
#include "core/platform/savefile.h"
#include "core/sensors/sensorlog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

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

// Everything below that touches the INI file, its lock or its checks depends on this answer; the
// native key needs none of them.
bool useIniFile() {
#ifdef Q_OS_WIN
    return !qEnvironmentVariableIsEmpty("MOMENTRIX_REGISTRY");
#else
    return true;
#endif
}

// The store's file is read and written by the program's own INI reader and writer: the settings
// engine's INI format would decode typed values ("@Variant(...)") the moment any value of their
// section is read, and such a value may ask for gigabytes.
bool readStore(QIODevice& device, QSettings::SettingsMap& map) {
    // One byte more than the limit is requested, so a text that is too long shows by its size
    // without being read whole.
    const QByteArray text = device.read(FileLimit::kTextFile + 1);
    // Returning false makes QSettings report a format error, which openReadOnly() finds in
    // status().
    if (text.size() > FileLimit::kTextFile)
        return false;
    for (const auto& [key, value] : ParseRegistryStore(text))
        map.insert(key, value);
    return true;
}

bool writeStore(QIODevice& device, const QSettings::SettingsMap& map) {
    RegistryValues values;
    // Values are stored as text whatever type they were set with: the integer 42 from writeInt()
    // is written as the string "42".
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        values[it.key()] = it.value().toString();
    const QByteArray text = EncodeRegistryStore(values);
    // A short write counts as failure, which QSettings then shows in its status.
    return device.write(text) == text.size();
}

QSettings::Format storeFormat() {
    // Static because each registerFormat() call takes another of the few custom formats QSettings
    // has; the format is registered once and shared by later keys.
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("ini"), readStore, writeStore);
    return format;
}

// The file the store is written to, created owner-only when missing, once it is known to be a
// regular file this user can write. The settings engine writes to the resolved path, so it never
// follows a link itself.
CExpected<QString> prepareStore(const QString& path) {
    const CExpected<QString> target = ResolveWriteTarget(path);
    if (!target)
        return target;
    if (!QDir().mkpath(QFileInfo(*target).absolutePath()))
        return SError{QStringLiteral("cannot create the folder %1").arg(QFileInfo(*target).absolutePath())};
#ifdef Q_OS_UNIX
    const QByteArray native = NativeFileName(*target);
    // O_EXCL creates the file only if the name is free, so an existing store keeps its content and
    // its permissions; EEXIST is therefore no error here.
    const int created =
        ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (created >= 0)
        ::close(created);
    else if (errno != EEXIST)
        return SError{SystemErrorText(errno)};
    // Refuses a FIFO, a device or an oversized file before QSettings gets to open it.
    const CExpected<std::unique_ptr<QFile>> file = OpenRegularFile(*target, FileLimit::kTextFile);
    if (!file)
        return SError{file.error()};
    // The open above was for reading only, so the right to write is asked for separately.
    if (::access(native.constData(), W_OK) != 0)
        return SError{SystemErrorText(errno)};
#else
    QFile file(*target);
    // Append creates a missing file and, unlike a plain write mode, does not empty an existing
    // one.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append))
        return SError{file.errorString()};
#endif
    return target;
}

} // namespace

QString CRegistryKey::location() {
#ifdef Q_OS_WIN
    if (!useIniFile())
        return kNativeKey;
#endif
    return iniPath();
}

bool CRegistryKey::exists() {
#ifdef Q_OS_WIN
    if (!useIniFile()) {
        // Looks for the key among its parent's children, ignoring case as registry key names do.
        QSettings parent(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\KALDEX"), QSettings::NativeFormat);
        return parent.childGroups().contains(QStringLiteral("Momentrix"), Qt::CaseInsensitive);
    }
#endif
    return QFileInfo::exists(iniPath());
}

CRegistryKey::CRegistryKey(OpenResult result, bool writable, const QString& storePath)
    : m_result(result), m_writable(writable) {
    // A key that failed to open has no m_settings; the accessors test for that, so using such a
    // key reads nothing and writes nothing.
    if (result != OpenResult::Opened)
        return;
#ifdef Q_OS_WIN
    if (!useIniFile()) {
        m_settings = std::make_unique<QSettings>(kNativeKey, QSettings::NativeFormat);
        return;
    }
#endif
    // openOrCreate() passes the path with links resolved; the read-only key passes none and uses
    // iniPath().
    m_settings = std::make_unique<QSettings>(storePath.isEmpty() ? iniPath() : storePath, storeFormat());
}

CRegistryKey CRegistryKey::openReadOnly() {
    // Stops before a QSettings object is made, so a missing store is reported as Missing and not
    // created.
    if (!exists())
        return CRegistryKey(OpenResult::Missing, false);
    if (useIniFile()) {
        const CExpected<std::unique_ptr<QFile>> file = OpenRegularFile(iniPath(), FileLimit::kTextFile);
        if (!file) {
            qCWarning(lcSensors).noquote()
                << "cannot read the registry store" << iniPath() << ":" << file.error();
            return CRegistryKey(OpenResult::CannotOpen, false);
        }
    }
    CRegistryKey key(OpenResult::Opened, false);
    // The file is loaded when QSettings is constructed, so a store the reader rejected already
    // shows here.
    if (key.m_settings->status() != QSettings::NoError)
        return CRegistryKey(OpenResult::CannotOpen, false);
    return key;
}

CRegistryKey CRegistryKey::openOrCreate() {
    QString store;
    std::unique_ptr<CFileUpdateLock> lock;
    if (useIniFile()) {
        // The lock file lies beside the store, so the folder must exist first. Without it
        // acquire() would return an empty lock, and prepareStore() would then create the folder
        // and go on unguarded.
        QDir().mkpath(QFileInfo(iniPath()).absolutePath());
        CExpected<CFileUpdateLock> locked = CFileUpdateLock::acquire(iniPath());
        // Happens only when another process kept the lock for the whole default wait of ten
        // seconds. A folder that takes no lock file gets past this point and is judged by
        // prepareStore().
        if (!locked) {
            qCWarning(lcSensors).noquote() << "cannot open the registry store:" << locked.error();
            return CRegistryKey(OpenResult::CannotOpen, false);
        }
        // Held from before the store is prepared and loaded, so the values read are the ones later
        // written back over. The early returns below release it.
        lock = std::make_unique<CFileUpdateLock>(std::move(*locked));
        const CExpected<QString> target = prepareStore(iniPath());
        if (!target) {
            qCWarning(lcSensors).noquote()
                << "cannot open the registry store" << iniPath() << ":" << target.error();
            return CRegistryKey(OpenResult::CannotOpen, false);
        }
        store = *target;
    }
    CRegistryKey key(OpenResult::Opened, true, store);
    if (!key.m_settings->isWritable())
        return CRegistryKey(OpenResult::CannotOpen, false);
    // From here the key owns the lock, and other writers wait until the key is gone.
    key.m_lock = std::move(lock);
    return key;
}

// A moved-from key has no m_settings, so its destructor writes nothing.
CRegistryKey::CRegistryKey(CRegistryKey&&) noexcept = default;
CRegistryKey& CRegistryKey::operator=(CRegistryKey&&) noexcept = default;

// The body runs before the members are destroyed, so the last write still happens under the lock.
// A failure here goes unreported; callers that need to know call flush() first.
CRegistryKey::~CRegistryKey() {
    if (m_settings && m_writable)
        m_settings->sync();
}

bool CRegistryKey::valueExists(const QString& name) const {
    return m_settings && m_settings->contains(name);
}

// Gives no value for a missing name and for a key that did not open alike.
std::optional<qint32> CRegistryKey::readInt(const QString& name) const {
    if (!valueExists(name))
        return std::nullopt;
    // The store's values are strings (the native registry's integers read as their digits).
    return ParseStoredInt(m_settings->value(name).toString());
}

std::optional<QString> CRegistryKey::readString(const QString& name) const {
    if (!valueExists(name))
        return std::nullopt;
    return m_settings->value(name).toString();
}

// On a read-only or unopened key this does nothing and gives no sign of it.
void CRegistryKey::writeInt(const QString& name, qint32 value) {
    if (m_settings && m_writable)
        m_settings->setValue(name, value);
}

void CRegistryKey::writeString(const QString& name, const QString& value) {
    if (m_settings && m_writable)
        m_settings->setValue(name, value);
}

// Writes pending changes now and tells whether that worked. The key stays open and keeps its lock.
// A read-only or unopened key gives false.
bool CRegistryKey::flush() {
    if (!m_settings || !m_writable)
        return false;
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}
