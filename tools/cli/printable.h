#pragma once

#include <QString>

// A file's texts and names go to a terminal: control characters (which could move the cursor,
// retitle the window or hide what follows) are shown as \xNN, and so is a byte of a name that is
// not UTF-8; a backslash is doubled so the form stays unambiguous.
QString printable(const QString& text);
