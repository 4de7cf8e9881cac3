/*
 * Looks up texts in one parsed language file, where read() does each lookup and the other methods
 * add their rule for missing or empty texts. The document is held by reference, so it must outlive
 * the reader.
 */
#include "core/language/languagereader.h"

CLanguageReader::CLanguageReader(const CIniDocument& document) : m_document(document) {}

void CLanguageReader::setSection(const QString& section) {
    m_section = section;
}

QString CLanguageReader::byDefault(const QString& section, const QString& key, const QString& def,
                                   const QString& suffix) const {
    return read(section, key, def) + suffix;
}

std::optional<QString> CLanguageReader::keep(const QString& key, const QString& suffix) const {
    return keepIn(m_section, key, suffix);
}

std::optional<QString> CLanguageReader::keepIn(const QString& section, const QString& key,
                                               const QString& suffix) const {
    // The empty default makes a missing key and an empty value look alike, so both return nullopt
    // and no suffix is added.
    const QString text = read(section, key, QString());
    if (text.isEmpty())
        return std::nullopt;
    return text + suffix;
}

QString CLanguageReader::hint(const QString& key, const QString& currentHint) const {
    if (currentHint.isEmpty())
        return currentHint;
    // A missing key clears the hint instead of keeping the current one.
    return read(m_section, key, QString());
}

QString CLanguageReader::read(const QString& section, const QString& key, const QString& def) const {
    return m_document.value(section, key).value_or(def);
}
