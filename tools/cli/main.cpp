// momentrix-cli: one subcommand per file; add yours to the table below.
#include "burst.h"
#include "commands.h"
#include "debugdat.h"
#include "journal.h"
#include "lab.h"
#include "language.h"
#include "ports.h"
#include "rawcalc.h"
#include "record.h"
#include "sensor.h"
#include "tzu.h"
#include "voltmeter.h"

#include "core/language/language.h"
#include "core/platform/filename.h"
#include "core/settings/settings.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <cstring>

namespace {

// Subcommands written against Qt take their arguments as a list. Arguments are file names as often
// as not, so their bytes are kept whatever the locale's encoding (see FileNameFromNative): a name
// typed in an 8-bit locale opens and creates exactly that file.
QStringList ArgumentList(int argc, char** argv) {
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list << FileNameFromNative(argv[i]);
    return list;
}

struct SCommand {
    const char* name;
    int (*run)(int argc, char** argv);
    const char* summary;
};

const SCommand kCommands[] = {
    {"version", RunVersion, "print the program version"},
    {"monitor", RunMonitor,
     "print a sensor's averaged readings: monitor --port N [--device PATH] [--seconds S] (a pair per slot)"},
    {"record", [](int argc, char** argv) { return RunRecordCommand(ArgumentList(argc, argv)); },
     "measure and write a data file: record --port N --seconds S --out FILE.tzu"},
    {"sensor", [](int argc, char** argv) { return RunSensorCommand(ArgumentList(argc, argv)); },
     "sensor decode|lookup ID [--json], sensor show FILE.p [--json], sensor write --id ID --type T --rated R "
     "..."},
    {"tzu", [](int argc, char** argv) { return RunTzuCommand(ArgumentList(argc, argv)); },
     "data files: tzu info|export|csv|stats FILE ..."},
    {"debugdat", [](int argc, char** argv) { return RunDebugDatCommand(ArgumentList(argc, argv)); },
     "port statistics of debug.dat: debugdat FILE [--json|--csv]"},
    {"journal", [](int argc, char** argv) { return RunJournalCommand(ArgumentList(argc, argv)); },
     "experiment journals: journal info FILE.tzj, journal recover FILE.tzj --out FILE.tzu"},
    {"voltmeter", [](int argc, char** argv) { return RunVoltmeterCommand(ArgumentList(argc, argv)); },
     "print a voltmeter's readings: voltmeter --port N [--device PATH] [--seconds S]"},
    {"calib", [](int argc, char** argv) { return RunCalibCommand(ArgumentList(argc, argv)); },
     "the calibration table: calib show [KEY], calib set KEY K U"},
    {"burst", [](int argc, char** argv) { return RunBurstCommand(ArgumentList(argc, argv)); },
     "raw recording: burst --port N --seconds S --out DIR [--device PATH] [--raw FILE]"},
    {"raw", [](int argc, char** argv) { return RunRawCommand(ArgumentList(argc, argv)); },
     "raw sample files: raw calc IN --id ID --out DIR"},
    {"ports", [](int argc, char** argv) { return RunPortsCommand(ArgumentList(argc, argv)); },
     "serial ports and slot devices: ports [--json], ports set SLOT DEVICE [--port N]"},
    {"language", [](int argc, char** argv) { return RunLanguageCommand(ArgumentList(argc, argv)); },
     "interface languages: language (the files and the stored number), language set N"},
    {"lab", [](int argc, char** argv) { return RunLabCommand(ArgumentList(argc, argv)); },
     "the lab's broker: lab listen URL [--bench NAME] [--archive DIR]"},
    {"passwd", RunPasswd, "set a role's password (only its hash is stored): passwd admin|developer"},
};

// The usage: asked for (help, --help, -h) on standard output with status 0; after a wrong command
// line on standard error with status 2.
int Usage(bool asked = false) {
    std::FILE* out = asked ? stdout : stderr;
    std::fprintf(out, "usage: momentrix-cli <command> [options]\n");
    for (const SCommand& command : kCommands)
        std::fprintf(out, "  %-10s %s\n", command.name, command.summary);
    return asked ? 0 : 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return Usage();
    for (const char* help : {"help", "--help", "-h"})
        if (std::strcmp(argv[1], help) == 0)
            return Usage(true);
    const char* name = std::strcmp(argv[1], "--version") == 0 ? "version" : argv[1];
    // The words the tool prints beside numbers and for the factory table's texts (units, the
    // quantity, CSV headers) are those of the stored interface language, as in the window, so the
    // tool and the window write the same files.
    ApplyLanguage(ReadLangId());
    for (const SCommand& command : kCommands)
        if (std::strcmp(name, command.name) == 0)
            return command.run(argc - 2, argv + 2);
    return Usage();
}
