#pragma once

#include <QStringList>

// "debugdat FILE [--json|--csv]": the records of a diagnostic log (debug.dat) as the error
// statistics window shows them. Exit status: 0 done, 1 the file cannot be read, 2 usage.
int RunDebugDatCommand(const QStringList& args);
