#include "tzu.h"
#include "version.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    const QString command = args.value(0);
    const QStringList rest = args.mid(1);
    if (command == QLatin1String("--version") || command == QLatin1String("version")) {
        std::printf("%s\n", MOMENTRIX_VERSION_TEXT);
        return 0;
    }
    if (command == "tzu")
        return RunTzuCommand(rest);
    std::fprintf(stderr, "usage: momentrix-cli --version | tzu ...\n");
    return 2;
}
