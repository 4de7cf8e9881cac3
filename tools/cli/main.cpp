#include "sensor.h"
#include "tzu.h"
#include "version.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString command = arguments.value(0);
    const QStringList rest = arguments.mid(1);
    if (command == QStringLiteral("--version") || command == QStringLiteral("version")) {
        std::printf("%s\n", MOMENTRIX_VERSION_TEXT);
        return 0;
    }
    if (command == "sensor")
        return RunSensorCommand(rest);
    if (command == "tzu")
        return RunTzuCommand(rest);
    std::fprintf(stderr, "usage: momentrix-cli --version\n"
                         "       momentrix-cli sensor decode|lookup ID [--json]\n"
                         "       momentrix-cli sensor show FILE.p [--json]\n"
                         "       momentrix-cli tzu info|export|csv FILE ...\n");
    return 2;
}
