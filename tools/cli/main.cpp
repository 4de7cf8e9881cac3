// momentrix-cli: one subcommand per file; add yours to the table below.
#include "commands.h"
#include "sensor.h"
#include "tzu.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <cstring>

namespace {

QStringList ArgumentList(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

int RunSensor(int argc, char** argv) {
    return RunSensorCommand(ArgumentList(argc, argv));
}

int RunTzu(int argc, char** argv) {
    return RunTzuCommand(ArgumentList(argc, argv));
}

struct Command {
    const char* name;
    int (*run)(int argc, char** argv);
    const char* summary;
};

const Command kCommands[] = {
    {"version", RunVersion, "print the program version"},
    {"monitor", RunMonitor,
     "print a sensor's averaged readings: monitor --port N [--device PATH] [--seconds S]"},
    {"sensor", RunSensor, "sensor decode|lookup ID [--json], sensor show FILE.p [--json]"},
    {"tzu", RunTzu, "tzu info|export|csv FILE ...: data files"},
};

int Usage() {
    std::fprintf(stderr, "usage: momentrix-cli <command> [options]\n");
    for (const Command& command : kCommands)
        std::fprintf(stderr, "  %-10s %s\n", command.name, command.summary);
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return Usage();
    const char* name = std::strcmp(argv[1], "--version") == 0 ? "version" : argv[1];
    for (const Command& command : kCommands)
        if (std::strcmp(name, command.name) == 0)
            return command.run(argc - 2, argv + 2);
    return Usage();
}
