/*
 * Collects the experiments that benches publish and saves each as a data file in one folder.
 * take() keeps one run per bench: a start event opens it, readings are added by sequence number,
 * and a stop or save event passes it to write(). Readings and events whose start differs from the
 * run's are ignored, so late messages of an earlier experiment do not mix in.
 */
#include "core/lab/labarchive.h"

#include "core/datafile/datafile.h"
#include "core/lab/labsettings.h"
#include "core/measurement/reading.h"
#include "core/platform/oledate.h"
#include "core/sensors/sensorparams.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// Anything under the name, a link (even a dangling one) included.
bool NameTaken(const QString& path) {
    // lstat looks at the link itself, where stat would follow it and report a dangling one as
    // absent.
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 || errno != ENOENT;
}

} // namespace

// Made absolute once, so a later change of the working directory does not move the archive.
CLabArchive::CLabArchive(QString dir) : m_dir(QDir(dir).absolutePath()) {}

// An invalid start for bench "b1" gives "b1-unknown.tzu", then "b1-unknown-2.tzu" when that is
// taken.
QString CLabArchive::freeName(const QString& bench, double oleStart) const {
    const QDateTime start = FromOleDate(oleStart);
    const QString stamp =
        start.isValid() ? start.toString(QStringLiteral("yyyyMMdd-HHmmss")) : QStringLiteral("unknown");
    const QString base = m_dir + u'/' + bench + u'-' + stamp;
    QString path = base + QStringLiteral(".tzu");
    for (int n = 2; NameTaken(path); ++n)
        path = QStringLiteral("%1-%2.tzu").arg(base).arg(n);
    return path;
}

// Empty when the message caused no write; otherwise the outcome of write(), a failure included.
std::optional<CExpected<CLabArchive::Written>> CLabArchive::take(const LabTopic::Parsed& topic,
                                                                 QByteArrayView payload) {
    // The topic's bench was checked when the topic was parsed; checked again, as it names a file.
    if (!IsBenchName(topic.bench))
        return std::nullopt;
    if (topic.kind == LabTopic::Kind::Reading) {
        const auto reading = ParseLabReading(payload);
        auto it = m_runs.find(topic.bench);
        if (!reading || it == m_runs.end() || reading->start != it->start)
            return std::nullopt;
        Run& run = *it;
        if (reading->seq < run.next)
            return std::nullopt; // sent again around a reconnect
        // At the limit a reading is counted as missing itself, together with any gap before it:
        // with next 5 and sequence 7, missing grows by 3.
        if (run.got >= kMaxReadings) {
            run.missing += reading->seq + 1 - run.next;
            run.next = reading->seq + 1;
            return std::nullopt;
        }
        // `next` is the sequence number expected. With next 5 and sequence 7, readings 5 and 6
        // count as missing and next becomes 8; should they arrive later, they are ignored.
        run.missing += reading->seq - run.next;
        run.next = reading->seq + 1;
        ++run.got;
        SReading r;
        r.Time = reading->values.time;
        r.Torque = reading->values.torque;
        r.Power = reading->values.power;
        r.Speed = reading->values.speed;
        AppendReading(run.data, reading->values.slot, r);
        return std::nullopt;
    }
    if (topic.kind != LabTopic::Kind::Experiment)
        return std::nullopt;
    const auto event = ParseLabEvent(payload);
    if (!event)
        return std::nullopt;
    if (const auto* started = std::get_if<SLabStarted>(&*event)) {
        Run run;
        run.start = started->start;
        run.data.header = started->experiment.header;
        run.data.sensor = started->experiment.sensor;
        for (std::size_t i = 0; i < run.data.series.size(); ++i)
            run.data.series[i].title = started->experiment.titles[i];
        // Replaces the bench's previous run, so a new experiment starts with no path and gets a
        // file of its own.
        m_runs.insert(topic.bench, std::move(run));
        return std::nullopt;
    }
    auto it = m_runs.find(topic.bench);
    if (it == m_runs.end())
        return std::nullopt;
    Run& run = *it;
    if (const auto* stopped = std::get_if<SLabStopped>(&*event)) {
        if (stopped->start != run.start)
            return std::nullopt;
        // Readings lost at the very end show only here: with next 8 and 10 readings announced, 2
        // are missing. Moving next to 10 keeps a repeated stop from counting them again.
        if (stopped->readings > run.next) {
            run.missing += stopped->readings - run.next;
            run.next = stopped->readings;
        }
        return write(topic.bench, run);
    }
    if (const auto* saved = std::get_if<SLabSaved>(&*event)) {
        // A save after the stop holds the same readings: written once, unless more came since.
        if (saved->start != run.start || (!run.path.isEmpty() && run.writtenAt == run.got))
            return std::nullopt;
        return write(topic.bench, run);
    }
    return std::nullopt;
}

CExpected<CLabArchive::Written> CLabArchive::write(const QString& bench, Run& run) {
    // A file of this experiment written earlier is written again; any other name is a new one.
    if (run.path.isEmpty() || !m_written.contains(run.path))
        run.path = freeName(bench, run.data.header.StartTime);
    SSensorInfo defaults;
    CSensorParams::SetDefaults(defaults);
    if (const CStatus saved = SaveDataFile(run.path, run.data, defaults); !saved)
        return SError{QStringLiteral("%1: %2").arg(run.path, saved.error())};
    // Recorded only after a successful save. After a failed one the path is not in m_written, so
    // the next write picks a free name again.
    m_written.insert(run.path);
    run.writtenAt = run.got;
    return Written{run.path, run.got, run.missing};
}
