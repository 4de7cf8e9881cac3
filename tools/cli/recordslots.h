#pragma once

#include "core/datafile/experiment.h"
#include "core/journal/journalformat.h"
#include "core/measurement/linksetup.h"
#include "core/platform/savefile.h"
#include "portargs.h"

#include <optional>
#include <vector>

// What `record` was asked for.
struct SRecordArgs {
    std::vector<PortArg> ports; // slot 1 first
    double seconds = -1;
    QString out;
    std::optional<double> average;
    std::optional<int> filter;
    bool reconnect = false;
    std::optional<QString> mqtt;  // the lab's broker (one port only)
    std::optional<QString> bench; // the bench name there
};

// An experiment starting at `startTime` with the window's series titles.
SExperimentData NewExperiment(double startTime);
// The journal header of the experiment measured with `link`.
SJournalHeader JournalHeaderOf(const SExperimentData& data, const SLinkOptions& link);

// record over several ports, one slot each: every slot is opened and identified (a slot whose
// sensor does not answer is reported by its port and left closed; the others measure), all slots
// are recorded on the one time axis of the common start into the data file (every slot's blocks,
// the records of slots 2 to 4 and the pair of the derived channels) and the journal. A lost link
// on one slot stops all slots (STOP_ALL_ON_LOSS, the default) or leaves it out; with reconnecting
// that slot alone is opened again. Exit status as for one port; also 1 when a slot did not answer
// or was lost.
int RunRecordSlots(const SRecordArgs& args, CAtomicSave save, const SLinkOptions& link, bool reconnect);
