#pragma once

#include "core/datafile/experiment.h"
#include "core/journal/journalformat.h"
#include "core/result.h"

#include <QString>

// The journal of the window's experiment: "journal.tzj" in the program folder.
QString JournalPath();

// A journal file read whole: fails when it cannot be opened, is no regular file, is larger than a
// journal can sensibly be, or is no journal at all. A torn or damaged tail is not a failure: what came
// before it is the result, the rest is counted in droppedBytes.
Expected<JournalContents> ReadJournalFile(const QString& path);

// The readings of a journal as the chart held them: series titles from the journal, torque, power and
// speed of each slot, and the start and sensor record of the experiment.
ExperimentData ExperimentFromJournal(const JournalContents& journal);

// Where a journal the user did not recover (or recovered) is kept aside: "journal-<start>.tzj" beside
// it, with "-2", "-3" ... when that name is taken, so an earlier one is never replaced.
QString JournalAsideName(const QString& journalPath, double startTime);
