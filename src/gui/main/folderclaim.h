#pragma once

#include "core/platform/filelock.h"

#include <optional>

// The window's claim on its program folder. A second copy on the same folder (a shared network
// folder, a second start) would move the first one's live journal aside and measure into it, so it
// says which process holds the folder, on standard error and, when there is a screen, in a message
// box, and the program ends.
std::optional<CProgramFolderLock> ClaimProgramFolder();

// The text the second copy shows.
QString FolderInUseText(const QString& folder, const SLockHolder& holder);
