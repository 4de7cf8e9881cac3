#include "core/journal/journalfile.h"

#include "core/datafile/datafile.h"
#include "core/measurement/reading.h"
#include "core/platform/oledate.h"
#include "core/platform/programdir.h"
#include "core/platform/readfile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace {
// A day at the fastest averaging is 10 MB; this is years of it.
constexpr qint64 kMaxJournalBytes = qint64{1} << 30;
} // namespace

QString JournalPath() {
    return ProgramFile(QStringLiteral("journal.tzj"));
}

Expected<JournalContents> ReadJournalFile(const QString& path) {
    // The shared reader opens without blocking and refuses what is no regular file or too large.
    const Expected<QByteArray> bytes = ReadRegularFile(path, kMaxJournalBytes);
    if (!bytes)
        return Error{bytes.error()};
    auto contents =
        ParseJournal(std::span<const char>(bytes->constData(), static_cast<std::size_t>(bytes->size())));
    if (!contents)
        return Error{QStringLiteral("%1 is not an experiment journal").arg(path)};
    return std::move(*contents);
}

ExperimentData ExperimentFromJournal(const JournalContents& journal) {
    ExperimentData data;
    data.header = journal.header.start;
    data.header.Version = kDataFileVersion;
    data.sensor = journal.header.sensor;
    for (int i = 0; i < ChartSeries::kCount; ++i)
        data.series[static_cast<std::size_t>(i)].title =
            i < ChartSeries::kPower ? journal.header.titles[static_cast<std::size_t>(i)]
                                    : DesignSeriesTitle(i);
    for (const JournalReading& r : journal.readings) {
        SReading reading;
        reading.Time = r.time;
        reading.Torque = r.torque;
        reading.Power = r.power;
        reading.Speed = r.speed;
        AppendReading(data, r.slot, reading);
    }
    return data;
}

QString JournalAsideName(const QString& journalPath, double startTime) {
    const QFileInfo info(journalPath);
    const QDateTime start = FromOleDate(startTime);
    const QString stamp =
        start.isValid() ? start.toString(QStringLiteral("yyyyMMdd-HHmmss")) : QStringLiteral("unknown");
    const QString base = info.absolutePath() + QStringLiteral("/journal-") + stamp;
    QString name = base + QStringLiteral(".tzj");
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = QStringLiteral("%1-%2.tzj").arg(base).arg(n);
    return name;
}
