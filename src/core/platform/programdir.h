#pragma once

#include <QString>

// The folder the program's files live in: settings, language files, sensor files, sensors.dat,
// temp.tzu and the manual. It is the executable's directory, without a trailing separator.
// MOMENTRIX_HOME overrides it (tests point it at a temporary folder).
//
// An installation in FHS places (the executable in <prefix>/bin, its own read-only files in
// <prefix>/share/momentrix) uses the per-user data folder (~/.local/share/Momentrix) for every
// file it writes; the shipped Settings.INI is copied there once, and the read-only files (language
// files, sensors.dat, version.txt, the manual, the alarm sound) are read from the shared folder
// unless the user put a copy of their own in the per-user one (ProgramDataFile).
//
// Any other executable directory that cannot be written (a portable folder on a read-only medium)
// also gives way to the per-user folder, seeded once with the files that were next to the
// executable.
QString ProgramDir();

// Where an FHS installation keeps the program's read-only files (<prefix>/share/momentrix), or an
// empty text when the program does not run from one (a build tree, a portable folder).
QString InstalledDataDir();

// The installed-data folder belonging to an executable directory, when it is <prefix>/bin and
// <prefix>/share/momentrix exists; empty otherwise.
QString InstalledDataDirFor(const QString& executableDir);

// A read-only program file: the one in ProgramDir() when it exists there, else the installed one
// (InstalledDataDir()), else the ProgramDir() path (which then does not exist).
QString ProgramDataFile(const QString& name);

// ProgramDir() followed by a separator and the name.
QString ProgramFile(const QString& name);

// The directory the executable itself is in, whatever ProgramDir() resolved to.
QString ExecutableDir();

// Full path of the running executable.
QString ExecutablePath();

// Whether files can be created in the folder, tried by creating (and removing) a new file of a
// name no one else uses; no existing name in the folder is opened.
bool IsWritableFolder(const QString& dir);
