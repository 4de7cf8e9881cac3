#include "core/journal/journalfile.h"

#include "core/datafile/datafile.h"
#include "core/measurement/reading.h"
#include "core/platform/oledate.h"
#include "core/platform/programdir.h"
#include "core/platform/readfile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A day at the fastest averaging is 10 MB; this is years of it.
constexpr qint64 kMaxJournalBytes = qint64{1} << 30;
} // namespace

QString JournalPath() {
    return ProgramFile(QStringLiteral("journal.tzj"));
}

CExpected<SJournalContents> ReadJournalFile(const QString& path) {
    // The shared reader opens without blocking and refuses what is no regular file or too large.
    const CExpected<QByteArray> bytes = ReadRegularFile(path, kMaxJournalBytes);
    if (!bytes)
        return SError{bytes.error()};
    auto contents =
        ParseJournal(std::span<const char>(bytes->constData(), static_cast<std::size_t>(bytes->size())));
    if (!contents)
        return SError{QStringLiteral("%1 is not an experiment journal").arg(path)};
    return std::move(*contents);
}

SExperimentData ExperimentFromJournal(const SJournalContents& journal) {
    SExperimentData data;
    data.header = journal.header.start;
    data.header.Version = kDataFileVersion;
    data.sensor = journal.header.sensor;
    data.moreSensors = journal.header.moreSensors;
    data.pair = journal.header.pair;
    for (int i = 0; i < ChartSeries::kCount; ++i)
        data.series[static_cast<std::size_t>(i)].title =
            i < ChartSeries::kPower ? journal.header.titles[static_cast<std::size_t>(i)]
                                    : DesignSeriesTitle(i);
    for (const SJournalReading& r : journal.readings) {
        SReading reading;
        reading.Time = r.time;
        reading.Torque = r.torque;
        reading.Power = r.power;
        reading.Speed = r.speed;
        AppendReading(data, r.slot, reading);
    }
    return data;
}

namespace {

// Whether anything at all is under the name, a link (even a dangling one) included.
bool NameTaken(const QString& name) {
    struct stat status {};
    return ::lstat(QFile::encodeName(name).constData(), &status) == 0 || errno != ENOENT;
}

} // namespace

QString JournalAsideName(const QString& journalPath, double startTime) {
    const QFileInfo info(journalPath);
    const QDateTime start = FromOleDate(startTime);
    const QString stamp =
        start.isValid() ? start.toString(QStringLiteral("yyyyMMdd-HHmmss")) : QStringLiteral("unknown");
    const QString base = info.absolutePath() + QStringLiteral("/journal-") + stamp;
    QString stem = base;
    for (int n = 2; NameTaken(stem + QStringLiteral(".tzj")) || NameTaken(stem + QStringLiteral(".tzu")); ++n)
        stem = QStringLiteral("%1-%2").arg(base).arg(n);
    return stem + QStringLiteral(".tzj");
}

SJournalPeek PeekJournal(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};
    SJournalPeek peek;
    struct stat status {};
    std::array<char, SJournalHeader::kSize> bytes{};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
        ::pread(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size())) {
        if (const auto header = SJournalHeader::decode(bytes)) {
            // A header with no reading behind it holds nothing to recover.
            const std::size_t head = header->slotsFollow ? SJournalHeader::kSize + SJournalHeader::slotsSize()
                                                         : SJournalHeader::kSize;
            const bool empty = status.st_size <= static_cast<off_t>(head);
            peek.state = header->closed ? JournalState::Finished
                         : empty        ? JournalState::None
                                        : JournalState::Unfinished;
            peek.startTime = header->start.StartTime;
        } else {
            peek.state = JournalState::Unreadable;
            peek.startTime = ToOleDate(QDateTime::fromSecsSinceEpoch(status.st_mtime));
        }
    }
    ::close(fd);
    return peek;
}

CExpected<QString> MoveJournalAside(const QString& journalPath, double startTime) {
    const QByteArray from = QFile::encodeName(journalPath);
    // A name taken between the choice and the rename (by a link planted meanwhile, say) makes the
    // rename fail, never replaces it: the next free name is tried.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString aside = JournalAsideName(journalPath, startTime);
        const QByteArray to = QFile::encodeName(aside);
        int error = 0;
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
            return aside;
        error = errno;
        if (error == EINVAL || error == ENOSYS) {
            // A file system without the no-replace rename: a hard link fails on any name that is
            // there and follows nothing, and the journal's own name goes only once it holds.
            if (::link(from.constData(), to.constData()) == 0) {
                ::unlink(from.constData());
                return aside;
            }
            error = errno;
        }
        if (error != EEXIST)
            return SError{QStringLiteral("%1: %2").arg(aside, QString::fromLocal8Bit(std::strerror(error)))};
    }
    return SError{QStringLiteral("%1: no free name to keep it aside").arg(journalPath)};
}
