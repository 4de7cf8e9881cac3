#pragma once

#include <functional>

#include <QString>

#include "core/language/languagereader.h"

// Interface languages. A language file (INI format, Windows-1251) next to the executable supplies
// the texts of the windows and of the messages; without it the built-in Russian texts stand.

// The text of a key of section "Messages" of the active language file, or def. The file is read
// anew on every call, so an edited language file changes the messages at once.
QString LookupMessage(const QString& key, const QString& defaultText);

// Full path of the language file the last ApplyLanguage selected, whether or not it exists; empty
// before the first ApplyLanguage.
QString ActiveLanguagePath();

// "rus.lng" for 1, "eng.lng" for every other number.
QString LanguageFileName(int langId);

// Each window registers the rows of its texts as a group; ApplyLanguage runs the groups in
// ascending order (equal orders in the order they registered) with a reader over the language
// file, which is parsed once per apply. A window unregisters its group when it goes away.
using LanguageGroup = std::function<void(CLanguageReader&)>;
int RegisterLanguageGroup(int order, LanguageGroup group); // returns an id for UnregisterLanguageGroup
void UnregisterLanguageGroup(int id);

// A group registered for the life of the object that owns it (a window's member): it leaves the
// table when its owner goes away.
class CLanguageGroupRegistration final {
public:
    CLanguageGroupRegistration() = default;
    CLanguageGroupRegistration(int order, LanguageGroup group);
    ~CLanguageGroupRegistration();
    CLanguageGroupRegistration(CLanguageGroupRegistration&& other) noexcept;
    CLanguageGroupRegistration& operator=(CLanguageGroupRegistration&& other) noexcept;
    CLanguageGroupRegistration(const CLanguageGroupRegistration&) = delete;
    CLanguageGroupRegistration& operator=(const CLanguageGroupRegistration&) = delete;

private:
    int m_id = 0;
};

// Runs one group over the active language file at once: a window created after the language was
// applied (the about window, a calibration window) takes the texts in force. Nothing happens
// before the first ApplyLanguage, so such a window keeps its design texts then.
void ApplyActiveLanguage(const LanguageGroup& group);

// Selects the file by number, makes it the active language and hands its texts to every group.
// A missing or unreadable file reads as empty.
void ApplyLanguage(int langId);

// Back to the state before the first ApplyLanguage: no active file, so every message is its default.
void ResetActiveLanguage();
