#pragma once

#include <QString>

#include <span>
#include <vector>

#include "core/result.h"
#include "core/theme/colortheme.h"

// The "themes" file next to the executable: the saved themes as consecutive 156-byte records, no
// header, no count.
QString ThemeFilePath();

// The whole records of the bytes, in order; a shorter trailing piece is no record.
std::vector<SColorTheme> DecodeThemes(std::span<const char> bytes);

// A theme is saved by hand in the colour dialog: a few thousand is more than anyone keeps.
inline constexpr std::size_t kMaxThemes = 4096;

// Appends the file's whole records to the list, at most kMaxThemes of them. A file that is missing,
// is no regular file or cannot be opened leaves the list as it is; reading stops at the first short
// read or error, and nothing past a whole record is ever taken. A file that holds more themes than
// the limit gives its first kMaxThemes and an error saying so (also logged).
CStatus LoadThemeFile(std::vector<SColorTheme>& list);

// Rewrites the file with the list's records, atomically: on failure the previous file stands and
// the reason is returned.
CStatus SaveThemeFile(const std::vector<SColorTheme>& list);
