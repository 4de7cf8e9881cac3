/*
 * Prints the program's version text on a line and returns 0.
 */
#include "commands.h"

#include "version.h"

#include <cstdio>

int RunVersion(int, char**) {
    std::printf("%s\n", MOMENTRIX_VERSION_TEXT);
    return 0;
}
