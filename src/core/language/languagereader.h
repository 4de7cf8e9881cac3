#pragma once

#include <optional>

#include <QString>
#include <QtGlobal>

#include "core/settings/inidocument.h"

// The texts of one language file while a language is applied, with the three rules by which the
// windows take them:
// - default rule (byDefault): the key's text, or the built-in text when the key is missing; a key
//   present with an empty value gives the empty text.
// - keep rule (keep, keepIn): the key's text when it is not empty; nullopt tells the target to
//   keep the text it has.
// - hint rule (hint): a target that has a hint gets the key's text, even an empty one; a target
//   without a hint stays without.
// keep and hint read the current section, the one set last with setSection().
// A suffix is appended to whatever text is assigned, also to an empty one.
class CLanguageReader final {
public:
    explicit CLanguageReader(const CIniDocument& document);
    Q_DISABLE_COPY_MOVE(CLanguageReader)

    void setSection(const QString& section);
    QString section() const { return m_section; }

    QString byDefault(const QString& section, const QString& key, const QString& def,
                      const QString& suffix = {}) const;
    std::optional<QString> keep(const QString& key, const QString& suffix = {}) const;
    std::optional<QString> keepIn(const QString& section, const QString& key,
                                  const QString& suffix = {}) const;
    QString hint(const QString& key, const QString& currentHint) const;

    // The key's text or def, no rule applied.
    QString read(const QString& section, const QString& key, const QString& def) const;

private:
    const CIniDocument& m_document;
    QString m_section;
};
