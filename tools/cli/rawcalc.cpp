// raw calc: a raw sample file calculated as the window calculates a raw recording, with the sensor
// record the program would use for the given ID (sensor files, sensors.dat, the ID's digits).
#include "rawcalc.h"

#include "burstoutput.h"
#include "core/recording/rawcheck.h"
#include "core/recording/rawsamplefile.h"
#include "core/recording/recordchannel.h"
#include "core/sensors/sensorparams.h"
#include "core/settings/settings.h"

#include <QDir>

#include <cstdio>
#include <optional>

namespace {

int RawUsage() {
    std::fprintf(stderr, "usage: momentrix-cli raw calc IN --id ID --out DIR\n"
                         "  Writes DIR/Record1.txt and DIR/temp.tzu from the raw sample file IN.\n");
    return 2;
}

struct SRawArgs {
    QString in;
    std::int32_t id = 0;
    QString out;
};

std::optional<SRawArgs> ParseArgs(const QStringList& args) {
    if (args.size() < 2 || args[0] != QLatin1String("calc"))
        return std::nullopt;
    SRawArgs parsed;
    parsed.in = args[1];
    for (qsizetype i = 2; i < args.size(); ++i) {
        const QString& name = args[i];
        if (i + 1 >= args.size())
            return std::nullopt;
        const QString value = args[++i];
        bool ok = true;
        if (name == QLatin1String("--id"))
            parsed.id = value.toInt(&ok);
        else if (name == QLatin1String("--out"))
            parsed.out = value;
        else
            return std::nullopt;
        if (!ok)
            return std::nullopt;
    }
    if (parsed.id <= 0 || parsed.out.isEmpty() || parsed.in.isEmpty())
        return std::nullopt;
    return parsed;
}

} // namespace

int RunRawCommand(const QStringList& args) {
    const std::optional<SRawArgs> parsed = ParseArgs(args);
    if (!parsed)
        return RawUsage();
    const SRawArgs& a = *parsed;
    if (!QDir(a.out).exists()) {
        std::fprintf(stderr, "no such folder: %s\n", qUtf8Printable(a.out));
        return 1;
    }
    const CExpected<SRawSampleFile> file = LoadRawSampleFile(a.in);
    if (!file) {
        std::fprintf(stderr, "cannot read %s: %s\n", qUtf8Printable(a.in), qUtf8Printable(file.error()));
        return 1;
    }
    // Refused before anything is written: a recording the sensor could not have made would give
    // infinite times and values that are no numbers in both files.
    const CStatus fit = CheckRawRecording(file->samples, file->dTime);
    if (!fit) {
        std::fprintf(stderr, "cannot calculate %s: %s\n", qUtf8Printable(a.in), qUtf8Printable(fit.error()));
        return 1;
    }
    LoadProgramOptions();
    SSensorInfo sensor;
    if (!CSensorParams().Lookup(a.id, sensor)) {
        std::fprintf(stderr, "unknown sensor parameters [ID=%d]\n", a.id);
        return 1;
    }
    CRecordAllChannels recorder;
    SRecInfo info{};
    info.StartTime = file->startTime;
    info.SampleInterval = file->dTime;
    if (!recorder.channel(0).SetRecorded(file->samples, info)) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(RecordingMemoryLackText()));
        return 1;
    }
    return CalculateAndWriteBurst(recorder, sensor, ProgramOptions().NegativePower, a.out);
}
