/*
 * Shows or changes the calibration table from the command line. The words are matched against two
 * forms, show and set, which work on the same table path; whatever fits neither falls through to
 * the usage text. Values go to standard output and complaints to standard error, with exit status
 * 0 for done, 1 for a table that failed and 2 for a wrong command line.
 */
#include "voltmeter.h"

#include <cstdio>

#include <QTextStream>

#include "core/calibration/calibrationtable.h"

namespace {

int usage() {
    std::fputs("usage: momentrix-cli calib show [KEY]\n"
               "       momentrix-cli calib set KEY K U\n"
               "KEY is the sensor's calibration name, e.g. \"Q63-0,5 19950\".\n",
               stderr);
    return 2;
}

} // namespace

int RunCalibCommand(const QStringList& arguments) {
    if (arguments.isEmpty())
        return usage();
    const QString path = calibration::TablePath();
    QTextStream out(stdout);
    if (arguments[0] == QLatin1String("show") && arguments.size() <= 2) {
        // Each of the four outcomes returns from inside the switch. An outcome added without a
        // case here would run on into the full listing below.
        if (arguments.size() == 2) {
            const calibration::STakeResult taken = calibration::TakeCalibration(path, arguments[1]);
            switch (taken.outcome) {
            case calibration::TakeOutcome::Found:
                out << "K = " << taken.values.koeficient << "\nU = " << taken.values.naprMosta << '\n';
                return 0;
            case calibration::TakeOutcome::TableMissing:
                std::fprintf(stderr, "no calibration table %s\n", qPrintable(path));
                return 1;
            case calibration::TakeOutcome::NotFound:
                std::fprintf(stderr, "no record for \"%s\" in %s\n", qPrintable(arguments[1]),
                             qPrintable(path));
                return 1;
            case calibration::TakeOutcome::DatabaseError:
                std::fprintf(stderr, "%s\n", qPrintable(taken.error));
                return 1;
            }
        }
        const auto records = calibration::ReadCalibrationTable(path);
        if (!records) {
            std::fprintf(stderr, "%s\n", qPrintable(records.error()));
            return 1;
        }
        // One tab-separated line per record: name, K, U. An empty table prints nothing and still
        // ends with 0.
        for (const calibration::SCalibrationRecord& record : *records)
            out << record.name << '\t' << record.values.koeficient << '\t' << record.values.naprMosta << '\n';
        return 0;
    }
    if (arguments[0] == QLatin1String("set") && arguments.size() == 4) {
        // Refused before the table is touched, as a command line error (2) rather than a table
        // error (1).
        if (arguments[2].size() > calibration::kFieldWidth ||
            arguments[3].size() > calibration::kFieldWidth) {
            std::fprintf(stderr, "K and U have at most %d characters\n", calibration::kFieldWidth);
            return 2;
        }
        const CStatus saved = calibration::SaveCalibration(path, arguments[1], {arguments[2], arguments[3]});
        if (!saved) {
            std::fprintf(stderr, "%s\n", qPrintable(saved.error()));
            return 1;
        }
        return 0;
    }
    return usage();
}
