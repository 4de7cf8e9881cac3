/*
 * Looks at the first argument and prints the usage or version text when it asks for one. The value
 * returned is the exit code main leaves with, while nullopt lets main go on to create the
 * application. All of this runs before that object exists, so nothing here may depend on it.
 */
#include "usage.h"

#include <cstdio>
#include <cstring>

#include "core/version/programversion.h"

namespace {

constexpr const char* kUsage =
    "usage: momentrix [OPTION] [FILE.tzu]\n"
    "Measures torque, speed and power with torque sensors on serial ports, shows them on large\n"
    "indicators and a chart, and saves experiments as .tzu data files, text tables and CSV.\n"
    "\n"
    "Options:\n"
    "  -admin        start as the administrator (the first argument; asks for the password)\n"
    "  -root         start as the developer (the first argument; asks for the password)\n"
    "  FILE.tzu      open this data file at the start\n"
    "  --help, -h    print this text and leave\n"
    "  --version     print the version and leave\n"
    "\n"
    "Environment:\n"
    "  MOMENTRIX_HOME       program folder (settings, language files, sensor files)\n"
    "  MOMENTRIX_REGISTRY   INI file that stands for the registry key\n"
    "  MOMENTRIX_PORTn      serial device of port n\n"
    "  MOMENTRIX_AUTOSTART  1: start measuring one second after the window appears\n"
    "\n"
    "Passwords are set with momentrix-cli passwd; see momentrix-cli(1).\n";

} // namespace

std::optional<int> AnswerWithoutWindow(int argc, char* argv[]) {
    if (argc < 2)
        return std::nullopt;
    // Later arguments are not looked at: "momentrix data.tzu --help" starts the program.
    const char* first = argv[1];
    if (std::strcmp(first, "--help") == 0 || std::strcmp(first, "-h") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (std::strcmp(first, "--version") == 0) {
        std::printf("momentrix %s\n", GetFileVersionText().toUtf8().constData());
        return 0;
    }
    // The role options, a data file and unknown options all end here and are left to the start-up.
    return std::nullopt;
}
