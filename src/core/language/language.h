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
using LanguageGroup = std::function<void(LanguageReader&)>;
int RegisterLanguageGroup(int order, LanguageGroup group); // returns an id for UnregisterLanguageGroup
void UnregisterLanguageGroup(int id);

// Selects the file by number, makes it the active language and hands its texts to every group.
// A missing or unreadable file reads as empty.
void ApplyLanguage(int langId);

// Back to the state before the first ApplyLanguage: no active file, so every message is its default.
void ResetActiveLanguage();
