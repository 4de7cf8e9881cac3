#pragma once

#include "core/result.h"

#include <limits>

// The position of the theme in force, in the colour dialog's theme list (0 the built-in theme,
// n the n-th saved theme), remembered in the registry value "Theme".

// The stored position, 0 when the value or the key is missing or unreadable, or the position is
// outside 0 .. count (the saved themes); also kept as ThemeIndex().
int ReadThemeIndex(int count = std::numeric_limits<int>::max());
// Stores the position in the registry and in ThemeIndex(); a refused write gives
// "Failed to set data for 'Theme'" and leaves ThemeIndex() as it was.
CStatus WriteThemeIndex(int index);
int ThemeIndex();
