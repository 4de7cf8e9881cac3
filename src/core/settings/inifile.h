#pragma once

#include <functional>

#include <QString>

#include "core/settings/settingswriteerror.h"

class CIniDocument;

// One INI file on disk, accessed the way the Windows profile functions do it: every call opens the
// file, does one read or one write of one key and closes it again, so nothing is cached and a
// change by another program (or by hand) is seen at once. Texts are Windows-1251, reals follow the
// user's locale. A missing file, section or key, or a value that does not convert, gives the default.
class CIniFile final {
public:
    explicit CIniFile(QString path);

    const QString& path() const { return m_path; }

    QString readString(const QString& section, const QString& key, const QString& def) const;
    int readInt(const QString& section, const QString& key, int def) const;
    double readReal(const QString& section, const QString& key, double def) const;
    // Read as a real: any value other than 0 is true.
    bool readBool(const QString& section, const QString& key, bool def) const;

    // A write creates the file, the section or the key as needed and leaves every other line as it
    // was. Throws CSettingsWriteError when the file cannot be read back or written.
    void writeString(const QString& section, const QString& key, const QString& value) const;
    void writeInt(const QString& section, const QString& key, int value) const;
    // General format of the locale with 15 significant digits.
    void writeReal(const QString& section, const QString& key, double value) const;
    void writeBool(const QString& section, const QString& key, bool value) const; // "1" or "0"

    // Several changes as one write: the file is read once, `change` edits its document, and the
    // file is replaced once (each replacement is synced to disk, so a batch of keys costs one sync
    // instead of one per key). All of the changes reach the file or none. Throws CSettingsWriteError
    // like a single write.
    void update(const std::function<void(CIniDocument&)>& change) const;

private:
    QString m_path;
};
