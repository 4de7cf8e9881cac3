#include "version.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc >= 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "version") == 0)) {
        std::printf("%s\n", MOMENTRIX_VERSION_TEXT);
        return 0;
    }
    std::fprintf(stderr, "usage: momentrix-cli --version\n");
    return 2;
}
