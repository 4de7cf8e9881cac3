#pragma once

#include <QString>

class CJournalKeeper;
class TfrmMain;

// The journal of the window's experiment (CExperiment::keepJournal), kept in `journalPath` while
// measurements run; a journal that cannot write says so in a status-bar panel of its own until it
// writes again, and once in a message box. The keeper belongs to the experiment.
CJournalKeeper* KeepJournalOf(TfrmMain& window, const QString& journalPath);

// At start, before the first measurement: a journal that was not finished (its experiment was never
// saved nor discarded: a crash, a signal, a lost link) leads to the question whether to recover it.
// One this program cannot read is kept aside as well, and the user is told once under which name. Whatever
// the answer the journal is kept aside as "journal-<start>.tzj", so nothing is deleted without the user's
// word; on Yes its readings are also saved beside it as "journal-<start>.tzu" and opened, as an opened file
// would be. Returns the data file opened, or an empty text.
QString OfferJournalRecovery(TfrmMain& window, const QString& journalPath);
