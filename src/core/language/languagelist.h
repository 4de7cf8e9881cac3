#pragma once

#include <vector>

#include <QString>

// One language file of the program folder as the language dialog lists it.
struct SLanguageEntry {
    QString fileName;    // e.g. "eng.lng"
    QString name;        // "language" of section "Common", empty when missing
    int langId = -1;     // "lang_ID" of section "Common", -1 when missing or no number
    bool usable = false; // a readable file with a language name: one a user may be offered
};

// Every entry of the folder that matches "*.lng", hidden and system ones and folders included, by
// name; one that cannot be read lists with an empty name, -1 and not usable.
std::vector<SLanguageEntry> ListLanguageFiles(const QString& dir);

// The files of the folder and, after them in name order, those of an installation's shared folder
// whose names the folder does not hold (a user's copy takes the place of the installed file, as it
// does when the language is read). An empty shared folder gives the folder's list.
std::vector<SLanguageEntry> ListLanguageFiles(const QString& dir, const QString& sharedDir);
