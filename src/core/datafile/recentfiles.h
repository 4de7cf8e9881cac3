#pragma once

#include <QString>
#include <QStringList>

// The data files opened or saved last, newest first, as the "Файл" menu lists them. Kept in the
// program's registry key as the string values "RecentFile1" .. "RecentFile8"; an unused value is
// empty.
namespace RecentFiles {

constexpr int kLimit = 8;

// The stored list: empty values, repeats and values that are no absolute path of a sensible length
// without control characters skipped, at most kLimit entries. A missing or
// unreadable key gives an empty list.
QStringList Load();

// Writes the list (its first kLimit entries); false when the key cannot be written.
bool Store(const QStringList& files);

// The list with the path first: an earlier entry of the same file goes, the oldest beyond the
// limit falls off.
QStringList Added(const QStringList& files, const QString& path);

// The list without the path.
QStringList Removed(const QStringList& files, const QString& path);

} // namespace RecentFiles
