#include "core/language/languagereader.h"

LanguageReader::LanguageReader(const IniDocument& document) : m_document(document) {}

void LanguageReader::setSection(const QString& section) {
    m_section = section;
}

QString LanguageReader::byDefault(const QString& section, const QString& key, const QString& def,
                                  const QString& suffix) const {
    return read(section, key, def) + suffix;
}

std::optional<QString> LanguageReader::keep(const QString& key, const QString& suffix) const {
    return keepIn(m_section, key, suffix);
}

std::optional<QString> LanguageReader::keepIn(const QString& section, const QString& key,
                                              const QString& suffix) const {
    const QString text = read(section, key, QString());
    if (text.isEmpty())
        return std::nullopt;
    return text + suffix;
}

QString LanguageReader::hint(const QString& key, const QString& currentHint) const {
    if (currentHint.isEmpty())
        return currentHint;
    return read(m_section, key, QString());
}

QString LanguageReader::read(const QString& section, const QString& key, const QString& def) const {
    return m_document.value(section, key).value_or(def);
}
