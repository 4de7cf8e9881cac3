#pragma once

#include <QString>

// The folder the program's files live in: settings, language files, sensor files, sensors.dat,
// temp.tzu and the manual. It is the executable's directory, without a trailing separator.
// MOMENTRIX_HOME overrides it (tests point it at a temporary folder). Where the executable's
// directory cannot be written, a per-user data folder is used instead, seeded once with the
// files that were installed next to the executable.
QString ProgramDir();

// ProgramDir() followed by a separator and the name.
QString ProgramFile(const QString& name);

// The directory the executable itself is in, whatever ProgramDir() resolved to.
QString ExecutableDir();

// Full path of the running executable.
QString ExecutablePath();

// Whether files can be created in the folder, tried by creating (and removing) a new file of a
// name no one else uses; no existing name in the folder is opened.
bool IsWritableFolder(const QString& dir);
