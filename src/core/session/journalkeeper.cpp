#include "core/session/journalkeeper.h"

#include <QMetaObject>

#include <chrono>

#include "core/journal/journalfile.h"
#include "core/journal/journalwriter.h"
#include "core/platform/trace.h"
#include "core/session/livereadings.h"

CJournalKeeper::CJournalKeeper(CLiveReadings& live, std::function<SJournalHeader()> header, QString path,
                               QObject* parent)
    : QObject(parent), m_header(std::move(header)), m_path(std::move(path)) {
    connect(&live, &CLiveReadings::measuringChanged, this, &CJournalKeeper::measuringChanged);
    connect(&live, &CLiveReadings::readingMeasured, this, &CJournalKeeper::readingMeasured,
            Qt::DirectConnection);
}

CJournalKeeper::~CJournalKeeper() {
    Close();
}

void CJournalKeeper::Close() {
    std::unique_ptr<CJournalWriter> writer;
    {
        std::lock_guard lock(m_writerLock);
        writer = std::move(m_writer);
    }
    // Stopped outside the lock (a disk sync), and left unfinished: only Finish marks it.
    writer.reset();
}

void CJournalKeeper::Finish(double startTime) {
    std::unique_ptr<CJournalWriter> writer;
    {
        std::lock_guard lock(m_writerLock);
        if (!m_writer || m_measuring || startTime != m_start)
            return;
        writer = std::move(m_writer);
    }
    if (const CStatus closed = writer->close(); !closed)
        Trace(QStringLiteral("Журнал не закрыт: ") + closed.error());
}

void CJournalKeeper::measuringChanged(bool measuring) {
    m_measuring = measuring;
    if (!measuring) {
        // Written out and synced; kept open so that a save or a discard can still mark it.
        std::lock_guard lock(m_writerLock);
        if (m_writer)
            m_writer->stop();
        return;
    }
    Close();
    // A journal nobody saved or discarded (or one this program cannot read) is kept aside, never
    // replaced; when it cannot be, no new journal starts over it.
    if (const SJournalPeek peek = PeekJournal(m_path);
        peek.state == JournalState::Unfinished || peek.state == JournalState::Unreadable) {
        const CExpected<QString> aside = MoveJournalAside(m_path, peek.startTime);
        if (!aside) {
            Trace(QStringLiteral("Журнал не отложен: ") + aside.error());
            emit journalStopped(aside.error());
            return;
        }
        Trace(QStringLiteral("Журнал отложен: ") + *aside);
    }
    const SJournalHeader header = m_header();
    m_start = header.start.StartTime;
    // The failure is reported from the journal's thread, which ends before this object does; the
    // queued call is dropped if this object is gone by the time it would run.
    auto created = CJournalWriter::Create(
        m_path, header,
        [this](const QString& reason) {
            QMetaObject::invokeMethod(
                this, [this, reason] { emit journalStopped(reason); }, Qt::QueuedConnection);
        },
        std::chrono::milliseconds(500),
        [this] {
            QMetaObject::invokeMethod(
                this, [this] { emit journalResumed(); }, Qt::QueuedConnection);
        });
    if (!created) {
        Trace(QStringLiteral("Журнал не создан: ") + created.error());
        emit journalStopped(created.error());
        return;
    }
    std::lock_guard lock(m_writerLock);
    m_writer = std::move(*created);
    emit journalStarted();
}

void CJournalKeeper::readingMeasured(const SLiveReading& reading) {
    std::lock_guard lock(m_writerLock);
    if (m_writer)
        m_writer->append({reading.time, reading.torque, reading.power, reading.speed,
                          static_cast<std::uint8_t>(reading.slot)});
}
