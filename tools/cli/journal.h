#pragma once

#include <QStringList>

// "journal info FILE", "journal recover FILE --out FILE.tzu": the journal of an experiment that did
// not end cleanly, read and turned into a data file. Returns the process exit code.
int RunJournalCommand(const QStringList& args);
