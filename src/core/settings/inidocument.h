#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "core/result.h"

// The text of one INI file with the rules of the Windows profile functions: sections and keys match
// without regard to letter case, whitespace around keys and values is not part of them, the first
// matching section and the first matching key win, lines without '=' and comment lines (';') carry
// no values. Texts are Windows-1251.
//
// A change touches only the bytes it must: the value part of the key's line, or one new line at the
// end of the section, or a new section at the end. Everything else, comments and line endings
// included, stays byte for byte, so a file edited by hand survives the program writing to it.
class CIniDocument final {
public:
    CIniDocument() = default;
    explicit CIniDocument(QByteArray bytes);

    // The file's content; a missing or unreadable file gives an empty document. A file that is
    // there but cannot be taken (not a regular file, larger than a text file can sensibly be) is
    // reported once per path as a warning.
    static CIniDocument load(const QString& path);
    // The file's content, or why it cannot be read (also when it is missing).
    static CExpected<CIniDocument> read(const QString& path);

    // The trimmed value, empty when the key is present with nothing after '='; nullopt when the
    // section or the key is missing.
    std::optional<QString> value(const QString& section, const QString& key) const;

    void setValue(const QString& section, const QString& key, const QString& value);

    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};
