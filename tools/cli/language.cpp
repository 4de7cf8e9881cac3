/*
 * Lists the language files or stores a language number, depending on the words after the command.
 * The listing asks which file the stored number selects and marks that one; set only writes the
 * number and leaves the running program's language alone.
 */
#include "language.h"
#include "printable.h"

#include <QTextStream>

#include <cstdio>

#include "core/language/language.h"
#include "core/language/languagelist.h"
#include "core/platform/programdir.h"
#include "core/settings/settings.h"
#include "core/settings/settingswriteerror.h"

namespace {

int Fail(const QString& text, int code) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
    return code;
}

int List() {
    const int stored = ReadLangId();
    // Compared below without regard to case, as a folder may hold the file in capitals. If the
    // selected file is missing, no row gets the star.
    const QString selected = LanguageFileName(stored);
    QTextStream out(stdout);
    out << "Stored language number: " << stored << " (applies " << selected << ")\n";
    // Names and titles come from the folder and the files: shown so that no byte of theirs can act
    // on the terminal.
    for (const SLanguageEntry& entry : ListLanguageFiles(ProgramDir()))
        out << (entry.fileName.compare(selected, Qt::CaseInsensitive) == 0 ? "* " : "  ")
            << printable(entry.fileName) << "  " << entry.langId << "  " << printable(entry.name) << "\n";
    return 0;
}

} // namespace

int RunLanguageCommand(const QStringList& arguments) {
    if (arguments.isEmpty())
        return List();
    if (arguments.size() == 2 && arguments[0] == QLatin1String("set")) {
        bool ok = false;
        // toInt also refuses trailing text and numbers beyond int, so "1x" fails. Any other whole
        // number is stored as given.
        const int number = arguments[1].toInt(&ok);
        if (!ok)
            return Fail(QStringLiteral("N is a language number (1 rus.lng, 0 and every other eng.lng)"), 2);
        // WriteLangId reports failure by throwing. main has no handler, so the error must become a
        // message and status 1 here.
        try {
            WriteLangId(number);
        } catch (const CSettingsWriteError& error) {
            return Fail(error.message(), 1);
        }
        return 0;
    }
    return Fail(QStringLiteral("usage: language | language set N"), 2);
}
