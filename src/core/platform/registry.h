#pragma once

#include <QString>

#include <memory>
#include <optional>

class CFileUpdateLock;
class QSettings;

// The program's registry key \SOFTWARE\KALDEX\Momentrix under HKEY_LOCAL_MACHINE.
// On Windows this is the native registry. Elsewhere the key is an INI file in the user's config
// folder (~/.config/KALDEX/Momentrix.ini); MOMENTRIX_REGISTRY names another file, which tests use.
// The key "exists" when that file exists; it "cannot be opened" when it exists but cannot be read
// (for reading) or cannot be created or written (for writing). Only a regular file is a key; a
// store that is a symbolic link is written through only as the atomic-save helper allows, and a
// new store is readable by its owner alone.
class CRegistryKey final {
public:
    enum class OpenResult { Opened, Missing, CannotOpen };

    // True when the key exists, without opening it.
    static bool exists();

    // Opens the key for reading only. A missing key gives Missing; nothing is created.
    static CRegistryKey openReadOnly();

    // Opens the key for reading and writing, creating it when missing. The store's file stays
    // locked against other writers (another program, the command line) until the key is closed,
    // so what is read through the key and written back is not changed by them in between.
    static CRegistryKey openOrCreate();

    // Where the key lives, for messages and tests (a file path, or the native key path).
    static QString location();

    CRegistryKey(CRegistryKey&&) noexcept;
    CRegistryKey& operator=(CRegistryKey&&) noexcept;
    ~CRegistryKey();

    OpenResult result() const { return m_result; }
    bool isOpen() const { return m_result == OpenResult::Opened; }

    bool valueExists(const QString& name) const;
    std::optional<qint32> readInt(const QString& name) const;
    std::optional<QString> readString(const QString& name) const;

    // Writes reach the store when the key is closed or flush() is called; flush() reports failure.
    void writeInt(const QString& name, qint32 value);
    void writeString(const QString& name, const QString& value);
    bool flush();

private:
    CRegistryKey(OpenResult result, bool writable, const QString& storePath = {});

    OpenResult m_result;
    bool m_writable = false;
    std::unique_ptr<CFileUpdateLock> m_lock; // before m_settings: released after its last write
    std::unique_ptr<QSettings> m_settings;
};
