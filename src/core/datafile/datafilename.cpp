/*
 * Recognises data files by their extension and picks the file named among the program's arguments.
 */
#include "core/datafile/datafilename.h"

bool IsDataFileName(const QString& path) {
    return path.endsWith(QLatin1String(".tzu"), Qt::CaseInsensitive);
}

QString CommandLineFile(const QStringList& arguments) {
    // Index 0 is the program's name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!argument.isEmpty() && !argument.startsWith(QLatin1Char('-')))
            return argument;
    }
    return {};
}
