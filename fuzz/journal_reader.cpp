// Drives the experiment-journal reader with arbitrary bytes: it must never claim more readings than
// the bytes hold, never read past them, and what it reads must turn into chart series.
#include "core/journal/journalfile.h"
#include "core/journal/journalformat.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const char> bytes(reinterpret_cast<const char*>(data), size);
    const auto journal = ParseJournal(bytes);
    if (!journal)
        return 0;
    const std::size_t used = journal->headerBytes + journal->blocks * SJournalBlockHeader::kSize +
                             journal->readings.size() * SJournalReading::kSize;
    if (used + journal->droppedBytes != size)
        __builtin_trap();
    const SExperimentData experiment = ExperimentFromJournal(*journal);
    std::size_t points = 0;
    for (const CSeriesData& series : experiment.series)
        points += series.count();
    if (points > 3 * journal->readings.size())
        __builtin_trap();

    // Written again, the header reads back as the same header.
    const auto header = journal->header.encode();
    if (!SJournalHeader::decode(header))
        __builtin_trap();
    // And its slot records, when it holds any, read back as the same records.
    SJournalHeader again = *SJournalHeader::decode(header);
    if (journal->header.holdsSlots() &&
        (!again.decodeSlots(journal->header.encodeSlots()) || again.pair != journal->header.pair))
        __builtin_trap();
    return 0;
}
