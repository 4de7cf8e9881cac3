// Drives the readers of the lab topics' payloads with arbitrary bytes, as a broker would hand them
// over from any client: each must accept or refuse whole, and what it accepts must write out and
// read back as the same message. The archive takes the same bytes as a reading and as an event and
// may write only into its own folder.
#include "core/lab/labarchive.h"
#include "core/lab/labmessages.h"
#include "core/lab/labtopics.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView payload(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const auto reading = ParseLabReading(payload)) {
        if (reading->values.slot < 0 || reading->values.slot > 3)
            __builtin_trap();
        const auto again = ParseLabReading(EncodeLabReading(*reading));
        if (!again || again->seq != reading->seq || again->start != reading->start)
            __builtin_trap();
    }
    if (const auto event = ParseLabEvent(payload)) {
        if (!ParseLabEvent(EncodeLabEvent(*event)))
            __builtin_trap();
    }
    ParseLabStatus(payload);
    // Compared as bytes: a record may hold NaNs, which never equal themselves.
    if (const auto record = ParseLabSensor(payload)) {
        const auto again = ParseLabSensor(EncodeLabSensor(0, *record));
        if (!again || again->encode() != record->encode())
            __builtin_trap();
    }
    // The first line as a topic.
    const qsizetype end = payload.indexOf('\n');
    LabTopic::parse(QString::fromUtf8(payload.first(end < 0 ? payload.size() : end)));

    static QTemporaryDir dir;
    static CLabArchive archive(dir.path());
    const LabTopic::Parsed bench{QStringLiteral("fuzz"), LabTopic::Kind::Experiment, -1};
    if (const auto written = archive.take(bench, payload); written && *written) {
        if (QFileInfo((*written)->path).absolutePath() != QDir(dir.path()).absolutePath())
            __builtin_trap();
        QFile::remove((*written)->path);
    }
    archive.take({bench.bench, LabTopic::Kind::Reading, -1}, payload);
    return 0;
}
