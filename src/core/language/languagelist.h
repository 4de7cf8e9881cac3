#pragma once

#include <vector>

#include <QString>

// One language file of the program folder as the language dialog lists it.
struct SLanguageEntry {
    QString fileName; // e.g. "eng.lng"
    QString name;     // "language" of section "Common", never empty
    int langId = -1;  // "lang_ID" of section "Common", -1 when missing or no number
};

// Every readable language file of the folder that matches "*.lng", hidden ones included, by name.
// Folders, files that cannot be read and files without a "language" name in section "Common" are
// left out; a file whose number is missing or no number lists with -1.
std::vector<SLanguageEntry> ListLanguageFiles(const QString& dir);

// The files of the folder and, after them in name order, those of an installation's shared folder
// whose names the folder does not hold (a user's copy takes the place of the installed file, as it
// does when the language is read). An empty shared folder gives the folder's list.
std::vector<SLanguageEntry> ListLanguageFiles(const QString& dir, const QString& sharedDir);
