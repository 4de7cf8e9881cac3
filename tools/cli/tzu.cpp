/*
 * Shows and converts measurement data files from the command line. RunTzuCommand picks a handler
 * by the first argument; the handler checks its arguments, reads the file, writes its output and
 * ends with loadStatus, which makes the exit status fail for a file that ended early although its
 * data was put out. The info command reads an outline without the points, the exporters load
 * everything, and stats is passed on whole to RunTzuStats. Exporters compare input and output
 * before they read or write. Messages go to stderr, results to stdout or the output file.
 */
#include "tzu.h"
#include "tzustats.h"
#include "printable.h"

#include "core/datafile/csvexport.h"
#include "core/datafile/datafile.h"
#include "core/datafile/hdf5export.h"
#include "core/datafile/loadcheck.h"
#include "core/datafile/textexport.h"
#include "core/platform/applocale.h"
#include "core/platform/filename.h"
#include "core/platform/oledate.h"
#include "core/platform/savefile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <charconv>
#include <cstdio>
#include <optional>

#include <sys/stat.h>

namespace {

constexpr int kExitOk = 0;
// Covers a file that cannot be read or written and also one that was read but is incomplete; wrong
// arguments give 2 instead.
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

const char kUsage[] = "usage: momentrix-cli tzu info FILE [--json]\n"
                      "       momentrix-cli tzu export FILE OUT.txt\n"
                      "       momentrix-cli tzu csv FILE [OUT.csv] [--locale NAME|system]\n"
                      "       momentrix-cli tzu stats FILE [--from SECONDS] [--to SECONDS]\n"
                      "       momentrix-cli tzu hdf5 FILE OUT.h5\n";

int usage() {
    std::fputs(kUsage, stderr);
    return kExitUsage;
}

void printError(const QString& text) {
    // The text is passed as an argument, not as the format, so a percent sign in a file name is
    // printed as it is.
    std::fprintf(stderr, "momentrix-cli: %s\n", qUtf8Printable(text));
}

// The input and the output are one file (the same name, or two names for it): writing would
// replace the data before it was read.
bool sameFile(const QString& a, const QString& b) {
    struct stat first {
    }, second{};
    // An output that does not exist yet makes stat fail, which counts as a different file and lets
    // the export go on.
    if (::stat(NativeFileName(a).constData(), &first) != 0 ||
        ::stat(NativeFileName(b).constData(), &second) != 0)
        return false;
    // An inode number is unique only within its device, so both must match. As stat follows
    // symbolic links, a link to the input is caught as well as a hard link or another spelling of
    // the path.
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// True means refused, with the message already printed, so the caller has only to return the
// failure status.
bool refuseOverwritingInput(const QString& input, const QString& output) {
    if (!sameFile(input, output))
        return false;
    printError(
        QStringLiteral("%1: the output is the input file; choose another name").arg(printable(output)));
    return true;
}

// The shortest text that reads back as the same 32-bit real, so 0.1f shows as 0.1.
QString floatText(float value) {
    // The shortest form of a float, such as -1.1754944e-38, is far below 32 characters, so the
    // conversion cannot run out of room and its error code is not looked at.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    // to_chars writes no terminating zero; the length has to come from the end pointer.
    return QString::fromLatin1(text, end - text);
}

QJsonValue floatJson(float value) {
    // A direct widening of 0.1f would put 0.10000000149011612 into the JSON; the detour through
    // the short text gives 0.1.
    return floatText(value).toDouble();
}

// Field names and values of the sensor record, in record order.
QList<std::pair<QString, QJsonValue>> sensorFields(const SSensorInfo& s) {
    // Both the text and the JSON output of info are made from this list, so a field added here
    // appears in both. The order shows only in the text, as QJsonObject sorts its keys. The
    // unsigned AdcFullScale is widened to 64 bits so that large values stay positive.
    return {
        {QStringLiteral("SensorID"), s.SensorID},
        {QStringLiteral("RatedValue"), floatJson(s.RatedValue)},
        {QStringLiteral("AdcFullScale"), static_cast<qint64>(s.AdcFullScale)},
        {QStringLiteral("TypeName"), s.typeName()},
        {QStringLiteral("WorksNumber"), s.WorksNumber},
        {QStringLiteral("MaxSpeed"), s.MaxSpeed},
        {QStringLiteral("AccuracyClass"), floatJson(s.AccuracyClass)},
        {QStringLiteral("Coefficient"), floatJson(s.Coefficient)},
        {QStringLiteral("FactoryCoefficient"), floatJson(s.FactoryCoefficient)},
        {QStringLiteral("FactoryZero"), floatJson(s.FactoryZero)},
        {QStringLiteral("ZeroOffset"), floatJson(s.ZeroOffset)},
        {QStringLiteral("TempCompensation"), s.TempCompensation},
        {QStringLiteral("TempCoefGain"), floatJson(s.TempCoefGain)},
        {QStringLiteral("TempCoefZero"), floatJson(s.TempCoefZero)},
        {QStringLiteral("AuxTemperature"), floatJson(s.AuxTemperature)},
        {QStringLiteral("RefTemperature"), floatJson(s.RefTemperature)},
        {QStringLiteral("ToothCount"), s.ToothCount},
        {QStringLiteral("SpeedMeasureTime"), floatJson(s.SpeedMeasureTime)},
        {QStringLiteral("UnitScale"), s.UnitScale},
        {QStringLiteral("NonRotating"), s.NonRotating},
        {QStringLiteral("ForceSensor"), s.ForceSensor},
        {QStringLiteral("Title"), s.title()},
        {QStringLiteral("QuantityName"), s.quantityName()},
        {QStringLiteral("UnitText"), s.unitText()},
    };
}

QString startTimeText(double startTime) {
    // A number that gives no valid date yields an empty text; the raw StartTime is still shown
    // beside it.
    const QDateTime start = FromOleDate(startTime);
    return start.isValid() ? start.toString(Qt::ISODate) : QString();
}

QString jsonValueText(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        // Whole numbers without a fraction, others as JSON writes them.
        const QJsonDocument doc(QJsonArray{value});
        const QByteArray text = doc.toJson(QJsonDocument::Compact);
        // Cuts off the two brackets: "[0.005]" has 7 bytes, and the 5 bytes from position 1 are
        // "0.005".
        return QString::fromUtf8(text.mid(1, text.size() - 2));
    }
    // Booleans, nulls, arrays and objects end here as empty text; the sensor fields are all
    // strings or numbers.
    return {};
}

QJsonObject infoJson(const SDataFileOutline& data) {
    QJsonObject root;
    root[QStringLiteral("StartTime")] = data.header.StartTime;
    root[QStringLiteral("StartTimeText")] = startTimeText(data.header.StartTime);
    root[QStringLiteral("Version")] = data.header.Version;
    root[QStringLiteral("SampleInterval")] = floatJson(data.header.SampleInterval);
    if (data.sensor) {
        QJsonObject sensor;
        for (const auto& [name, value] : sensorFields(*data.sensor))
            sensor[name] = value;
        root[QStringLiteral("Sensor")] = sensor;
    } else {
        // The key stays present with null, so a reader of the JSON can tell a file without a
        // sensor by its value.
        root[QStringLiteral("Sensor")] = QJsonValue::Null;
    }
    // What a file of several sensors adds; a one-sensor file shows what it always showed.
    QJsonArray slotSensors;
    // The main sensor belongs to slot 1, so index 0 here is slot 2. Empty entries are skipped
    // without renumbering: if only index 1 is filled, the one entry says slot 3.
    for (std::size_t i = 0; i < data.moreSensors.size(); ++i) {
        if (!data.moreSensors[i])
            continue;
        QJsonObject sensor;
        for (const auto& [name, value] : sensorFields(*data.moreSensors[i]))
            sensor[name] = value;
        slotSensors.append(QJsonObject{{QStringLiteral("slot"), static_cast<int>(i) + 2},
                                       {QStringLiteral("Sensor"), sensor}});
    }
    if (!slotSensors.isEmpty())
        root[QStringLiteral("SlotSensors")] = slotSensors;
    // The pair is stored counting from 0 and shown counting from 1, in line with the slot numbers
    // above: input 0 and output 1 become slots 1 and 2.
    if (data.pair)
        root[QStringLiteral("Pair")] = QJsonObject{{QStringLiteral("input"), data.pair->input + 1},
                                                   {QStringLiteral("output"), data.pair->output + 1}};
    QJsonArray series;
    // Empty series are listed too, so the array has ChartSeries::kCount entries and a position in
    // it equals the series index.
    for (int i = 0; i < ChartSeries::kCount; ++i) {
        const SSeriesOutline& s = data.series[static_cast<std::size_t>(i)];
        QJsonObject entry;
        entry[QStringLiteral("index")] = i;
        entry[QStringLiteral("title")] = s.title;
        entry[QStringLiteral("count")] = s.count;
        // A series without points has no first or last X, and null keeps that apart from a real
        // value of 0.
        entry[QStringLiteral("first")] = s.count == 0 ? QJsonValue(QJsonValue::Null) : floatJson(s.firstX);
        entry[QStringLiteral("last")] = s.count == 0 ? QJsonValue(QJsonValue::Null) : floatJson(s.lastX);
        series.append(entry);
    }
    root[QStringLiteral("Series")] = series;
    root[QStringLiteral("Complete")] = data.end == LoadEnd::Complete;
    // The reason is given for complete files as well, in the same words as the Load line of the
    // text form.
    root[QStringLiteral("End")] = DescribeLoadEnd(data.end, data.endSeries);
    return root;
}

void printInfoText(const QString& path, const SDataFileOutline& data) {
    // The stream is local, so its buffer is handed to stdout when the function ends, before
    // loadStatus reports on stderr.
    QTextStream out(stdout);
    out << "File: " << printable(path) << '\n';
    // The number goes through its JSON form because QTextStream shows just six significant digits
    // by default: 45000.125 would come out as 45000.1 and lose the time of day.
    out << "StartTime: " << jsonValueText(data.header.StartTime) << " ("
        << startTimeText(data.header.StartTime) << ")\n";
    out << "Version: " << data.header.Version << '\n';
    out << "SampleInterval: " << floatText(data.header.SampleInterval) << '\n';
    if (data.sensor) {
        out << "Sensor:\n";
        // Texts from the file pass through printable before they reach the terminal, as do the
        // path and the series titles.
        for (const auto& [name, value] : sensorFields(*data.sensor))
            out << "  " << name << ": " << printable(jsonValueText(value)) << '\n';
    } else {
        out << "Sensor: none\n";
    }
    for (std::size_t i = 0; i < data.moreSensors.size(); ++i) {
        if (!data.moreSensors[i])
            continue;
        out << "Sensor of slot " << i + 2 << ":\n";
        for (const auto& [name, value] : sensorFields(*data.moreSensors[i]))
            out << "  " << name << ": " << printable(jsonValueText(value)) << '\n';
    }
    if (data.pair)
        out << "Pair: input slot " << data.pair->input + 1 << ", output slot " << data.pair->output + 1
            << '\n';
    out << "Series:\n";
    // The widths 5, 10, 12 and 12 must match those of the rows below, or the headings no longer
    // stand over their columns.
    out << QStringLiteral("  %1 %2 %3 %4  %5\n")
               .arg(QStringLiteral("index"), 5)
               .arg(QStringLiteral("count"), 10)
               .arg(QStringLiteral("first"), 12)
               .arg(QStringLiteral("last"), 12)
               .arg(QStringLiteral("title"));
    for (int i = 0; i < ChartSeries::kCount; ++i) {
        const SSeriesOutline& s = data.series[static_cast<std::size_t>(i)];
        const QString first = s.count == 0 ? QStringLiteral("-") : floatText(s.firstX);
        const QString last = s.count == 0 ? QStringLiteral("-") : floatText(s.lastX);
        // The title is filled in last on purpose of order: chained arg calls replace the lowest
        // marker left, so a "%1" inside a title would be replaced if another value followed it.
        out << QStringLiteral("  %1 %2 %3 %4  %5\n")
                   .arg(i, 5)
                   .arg(static_cast<qulonglong>(s.count), 10)
                   .arg(first, 12)
                   .arg(last, 12)
                   .arg(printable(s.title));
    }
    out << "Load: " << DescribeLoadEnd(data.end, data.endSeries) << '\n';
}

// Success means only that the file could be opened and read up to some point. How the reading
// ended is kept in the result, and callers must still pass it to loadStatus.
CExpected<SLoadedDataFile> load(const QString& path) {
    auto loaded = LoadDataFile(path);
    if (!loaded)
        printError(QStringLiteral("cannot open %1: %2").arg(printable(path), loaded.error()));
    return loaded;
}

// The status of a command that did its work on what the file held: a file that ended early or is
// no data file is said so and fails the command, so scripts do not take it for a whole experiment.
template <typename Read>
int loadStatus(const QString& path, const Read& read) {
    // Works for an outline and for fully loaded data alike, as both carry end and endSeries. It
    // comes after the output, so its message about an incomplete file does not hold the result
    // back.
    switch (KindOfLoad(read)) {
    case DataFileKind::Complete:
        return kExitOk;
    case DataFileKind::Incomplete:
        printError(QStringLiteral("%1: incomplete data file: %2")
                       .arg(printable(path), DescribeLoadEnd(read.end, read.endSeries)));
        break;
    case DataFileKind::NotADataFile:
        printError(QStringLiteral("%1: not a data file (%2)")
                       .arg(printable(path), DescribeLoadEnd(read.end, read.endSeries)));
        break;
    }
    return kExitFailed;
}

int runInfo(const QStringList& args) {
    QStringList files = args;
    // The option is taken out wherever it stands, and what is left must be exactly one file name.
    const bool json = files.removeAll(QStringLiteral("--json")) > 0;
    if (files.size() != 1)
        return usage();
    const QString path = files.front();
    // Only the counts and the first and last X are shown, so the points are stepped over.
    const auto loaded = OutlineDataFile(path);
    // The error is printed here because load() reads all the points and is not used for info.
    if (!loaded) {
        printError(QStringLiteral("cannot open %1: %2").arg(printable(path), loaded.error()));
        return kExitFailed;
    }
    if (json) {
        const QByteArray text = QJsonDocument(infoJson(*loaded)).toJson(QJsonDocument::Indented);
        // Written by byte count straight to stdout; the JSON text is already UTF-8.
        std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
    } else {
        printInfoText(path, *loaded);
    }
    return loadStatus(path, *loaded);
}

int runExport(const QStringList& args) {
    if (args.size() != 2)
        return usage();
    // Must come before the export, which would otherwise replace the only copy of the data.
    if (refuseOverwritingInput(args[0], args[1]))
        return kExitFailed;
    const auto loaded = load(args[0]);
    if (!loaded)
        return kExitFailed;
    // Whatever was read is written, even from a file that ended early. A script therefore has to
    // look at the exit status, not at whether the output exists.
    const CStatus status = ExportText(args[1], loaded->data);
    if (!status) {
        printError(QStringLiteral("cannot write %1: %2").arg(printable(args[1]), status.error()));
        return kExitFailed;
    }
    return loadStatus(args[0], *loaded);
}

// The averaging and the filter are not in a data file, so the HDF5 file leaves them out.
int runHdf5(const QStringList& args) {
    // Both names are required; unlike csv, this command has no form that writes to stdout.
    if (args.size() != 2)
        return usage();
    if (refuseOverwritingInput(args[0], args[1]))
        return kExitFailed;
    const auto loaded = load(args[0]);
    if (!loaded)
        return kExitFailed;
    // As with the text export, a failed write returns first, so its message is not followed by one
    // about the input.
    const CStatus status = ExportHdf5(args[1], loaded->data);
    if (!status) {
        printError(QStringLiteral("cannot write %1: %2").arg(printable(args[1]), status.error()));
        return kExitFailed;
    }
    return loadStatus(args[0], *loaded);
}

// "--locale NAME" picks the spreadsheet form of that locale (ru_RU: semicolons and decimal commas;
// en_US: commas and points); "system" the user's own. Without it the file is plain RFC 4180.
std::optional<SCsvStyle> takeCsvStyle(QStringList& args) {
    // Removes the option and its name from the list, so the caller can count what remains as file
    // names. With "FILE --locale ru_RU OUT" the position is 1, and removing two entries leaves
    // "FILE OUT". An empty result means the name is missing or unknown, and the caller then shows
    // the usage text.
    const qsizetype at = args.indexOf(QStringLiteral("--locale"));
    if (at < 0)
        return SCsvStyle{};
    if (at + 1 >= args.size())
        return std::nullopt;
    // Copied out before the removal, which would shift the list under the index.
    const QString name = args[at + 1];
    args.remove(at, 2);
    if (name == QLatin1String("system"))
        return SpreadsheetCsvStyle(AppLocale::current());
    const QLocale locale(name);
    // QLocale falls back to C for a name it does not know; only "C" itself may mean C.
    if (locale.language() == QLocale::C && name != QLatin1String("C")) {
        printError(QStringLiteral("unknown locale %1").arg(printable(name)));
        return std::nullopt;
    }
    return SpreadsheetCsvStyle(locale);
}

int runCsv(const QStringList& given) {
    QStringList args = given;
    // Must run before the files are counted, or the option and its name would be taken for file
    // names.
    const std::optional<SCsvStyle> style = takeCsvStyle(args);
    if (!style || (args.size() != 1 && args.size() != 2))
        return usage();
    // With stdout as the target there is no second name to compare.
    if (args.size() == 2 && refuseOverwritingInput(args[0], args[1]))
        return kExitFailed;
    const auto loaded = load(args[0]);
    if (!loaded)
        return kExitFailed;
    if (args.size() == 1) {
        QFile out;
        // Stdout cannot be replaced as a whole, so rows already sent stay there if a later write
        // fails.
        if (!out.open(stdout, QIODevice::WriteOnly) || !WriteCsv(out, loaded->data, *style)) {
            printError(QStringLiteral("cannot write to the standard output"));
            return kExitFailed;
        }
        return loadStatus(args[0], *loaded);
    }
    const CStatus status =
        SaveFileAtomically(args[1], [&](QIODevice& out) { return WriteCsv(out, loaded->data, *style); });
    if (!status) {
        printError(QStringLiteral("cannot write %1: %2").arg(printable(args[1]), status.error()));
        return kExitFailed;
    }
    return loadStatus(args[0], *loaded);
}

} // namespace

int RunTzuCommand(const QStringList& args) {
    // value(0) gives an empty string for an empty list, where args[0] would be out of range; a
    // call without a subcommand thus reaches the usage text at the end.
    const QString command = args.value(0);
    const QStringList rest = args.mid(1);
    if (command == QLatin1String("info"))
        return runInfo(rest);
    if (command == QLatin1String("export"))
        return runExport(rest);
    if (command == QLatin1String("csv"))
        return runCsv(rest);
    // Gets the remaining arguments unparsed, and its return value becomes the exit status.
    if (command == QLatin1String("stats"))
        return RunTzuStats(rest);
    if (command == QLatin1String("hdf5"))
        return runHdf5(rest);
    return usage();
}
