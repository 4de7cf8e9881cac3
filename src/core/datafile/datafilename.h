#pragma once

#include <QString>
#include <QStringList>

// Whether a file name is a data file's: it ends in ".tzu" (in any case).
bool IsDataFileName(const QString& path);

// The file the command line names: the first argument after the program's name that is no switch
// (does not begin with '-'), whatever its position; the role switch is read separately and only
// from the first argument. Empty when there is none.
QString CommandLineFile(const QStringList& arguments);
