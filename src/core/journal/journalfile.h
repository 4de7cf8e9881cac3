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
CExpected<SJournalContents> ReadJournalFile(const QString& path);

// The readings of a journal as the chart held them: series titles from the journal, torque, power and
// speed of each slot, and the start and sensor record of the experiment.
SExperimentData ExperimentFromJournal(const SJournalContents& journal);

// Where a journal the user did not recover (or recovered) is kept aside: "journal-<start>.tzj" beside
// it, with "-2", "-3" ... when that name or the data file recovered beside it ("journal-<start>.tzu")
// is taken, so an earlier one is never replaced. Anything under a name counts, a symbolic link too,
// dangling or not: a link is a taken name, never a target.
QString JournalAsideName(const QString& journalPath, double startTime);

// What is at a journal's place before a new journal starts there.
enum class JournalState {
    None,       // nothing, no regular file, or nothing to recover (cut inside its header, no reading)
    Finished,   // a journal whose experiment was saved or discarded: it may be replaced
    Unfinished, // an experiment nobody saved or discarded: it is offered for recovery
    Unreadable, // a regular file with a header this program does not read (a later version, damage)
};
struct SJournalPeek {
    JournalState state = JournalState::None;
    double startTime = 0; // of the journal's header; the file's modification time when unreadable
};
// Reads no more than the header; never follows a link, never waits on a FIFO.
SJournalPeek PeekJournal(const QString& path);

// Moves the journal at `journalPath` to JournalAsideName(journalPath, startTime) by a rename that
// never replaces what is there (another free name is taken then) and never falls back to a copy.
// Returns the new name.
CExpected<QString> MoveJournalAside(const QString& journalPath, double startTime);
