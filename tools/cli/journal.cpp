/*
 * Sums up an experiment journal or turns it into a data file. Both verbs read the journal with
 * ReadJournalFile and print the same summary; recover saves the data file in between, so its
 * summary appears only once the file is written. The command line is checked before the journal is
 * read.
 */
#include "journal.h"

#include "core/datafile/datafile.h"
#include "core/journal/journalfile.h"
#include "core/platform/oledate.h"
#include "core/sensors/sensorparams.h"

#include <QDateTime>
#include <QFileInfo>

#include <array>
#include <cstdio>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

const char kUsage[] = "usage: momentrix-cli journal info FILE.tzj\n"
                      "       momentrix-cli journal recover FILE.tzj --out FILE.tzu\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return kExitUsage;
}

void PrintError(const QString& text) {
    std::fprintf(stderr, "momentrix-cli: %s\n", qUtf8Printable(text));
}

void PrintSummary(const SJournalContents& journal) {
    const QDateTime start = FromOleDate(journal.header.start.StartTime);
    std::printf("Start: %s\n", qUtf8Printable(start.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))));
    std::printf("State: %s\n", journal.header.closed ? "closed (the experiment ended cleanly)"
                                                     : "open (the program did not end the experiment)");
    if (journal.header.sensor)
        std::printf("Sensor: %u %s\n", journal.header.sensor->SensorID,
                    qUtf8Printable(journal.header.sensor->typeName()));
    // Several sensors: the records of the other slots, the pair and each slot's readings.
    if (journal.header.holdsSlots()) {
        // moreSensors begins with the second slot: slot 1 of this loop reads moreSensors[0] and
        // prints "slot 2". Slots without a record are passed over.
        for (std::size_t slot = 1; slot <= journal.header.moreSensors.size(); ++slot)
            if (const auto& record = journal.header.moreSensors[slot - 1])
                std::printf("Sensor of slot %zu: %u %s\n", slot + 1, record->SensorID,
                            qUtf8Printable(record->typeName()));
        // The pair counts slots from 0, the printed text from 1: input 0 and output 1 read "input
        // slot 1, output slot 2".
        if (journal.header.pair)
            std::printf("Pair: input slot %d, output slot %d\n", journal.header.pair->input + 1,
                        journal.header.pair->output + 1);
    }
    std::printf("Readings: %zu in %zu blocks\n", journal.readings.size(), journal.blocks);
    if (journal.header.holdsSlots()) {
        // Readings are counted by slot in one pass. A slot number of 4 or more would fall outside
        // the array, so such a reading counts in the total above but in no slot's line.
        std::array<std::size_t, 4> perSlot{};
        for (const SJournalReading& r : journal.readings)
            if (r.slot < perSlot.size())
                ++perSlot[r.slot];
        for (std::size_t slot = 0; slot < perSlot.size(); ++slot)
            if (perSlot[slot] > 0)
                std::printf("  slot %zu: %zu readings\n", slot + 1, perSlot[slot]);
    }
    // front() and back() need at least one reading. They give the first and last as stored, with
    // no search for the smallest or largest time.
    if (!journal.readings.empty())
        std::printf("Time: %.3f .. %.3f s\n", journal.readings.front().time, journal.readings.back().time);
    if (journal.droppedBytes > 0)
        std::printf("Torn tail: %zu bytes dropped\n", journal.droppedBytes);
}

} // namespace

int RunJournalCommand(const QStringList& args) {
    if (args.size() < 2)
        return Usage();
    const QString& verb = args[0];
    const QString& in = args[1];
    if (verb == QLatin1String("info") && args.size() == 2) {
        const auto journal = ReadJournalFile(in);
        if (!journal) {
            PrintError(journal.error());
            return kExitFailed;
        }
        PrintSummary(*journal);
        return kExitOk;
    }
    // The four words have fixed places: recover, the journal, --out, the data file. The option
    // cannot come before the journal's name.
    if (verb != QLatin1String("recover") || args.size() != 4 || args[2] != QLatin1String("--out"))
        return Usage();
    const QString& out = args[3];
    // Compared as absolute paths, so a relative and a full spelling of the same file are caught
    // too. This has to come before SaveDataFile, as the journal may be the only record of the
    // experiment.
    if (QFileInfo(out).absoluteFilePath() == QFileInfo(in).absoluteFilePath()) {
        PrintError(QStringLiteral("the data file would replace the journal it is made from"));
        return kExitUsage;
    }
    const auto journal = ReadJournalFile(in);
    if (!journal) {
        PrintError(journal.error());
        return kExitFailed;
    }
    // This record holds defaults, not the journal's sensor. The journal's own, where it has one,
    // can reach the data file only through ExperimentFromJournal.
    SSensorInfo defaults;
    CSensorParams::SetDefaults(defaults);
    const CStatus saved = SaveDataFile(out, ExperimentFromJournal(*journal), defaults);
    if (!saved) {
        PrintError(QStringLiteral("cannot write %1: %2").arg(out, saved.error()));
        return kExitFailed;
    }
    PrintSummary(*journal);
    std::printf("%zu readings written to %s\n", journal->readings.size(), qUtf8Printable(out));
    return kExitOk;
}
