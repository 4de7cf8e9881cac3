#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

#include "core/journal/journalformat.h"

class CJournalWriter;
class CLiveReadings;
struct SLiveReading;

// Keeps the journal of an experiment (CExperiment::keepJournal) while measurements run: a new journal when
// they start, every reading appended on the measurement thread as it is measured (a frozen or hung window
// holds up nothing). When they end the journal is written out and left as a crash would leave it; it is
// marked finished only when Finish() says that its experiment was saved or discarded, so any other end (a
// signal, "Выход", a lost link, an error) is offered for recovery at the next start. A start never replaces a
// journal that is not finished: it is kept aside first. A journal that cannot write (a full disk) keeps its
// readings and tries again; the measurement goes on, journalStopped says why it is not writing and
// journalResumed that it writes again.
class CJournalKeeper final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CJournalKeeper)

public:
    // header: what the experiment is at the moment measurements start (start, sensor, options,
    // titles). path: where the journal goes.
    CJournalKeeper(CLiveReadings& live, std::function<SJournalHeader()> header, QString path,
                   QObject* parent = nullptr);
    ~CJournalKeeper() override;

    // The experiment that started at `startTime` was saved whole or discarded by the user: its
    // journal, when this is it and measurements have ended, is marked finished.
    void Finish(double startTime);
    // Ends the journal now, written out and not marked finished.
    void Close();
    bool IsOpen() const {
        std::lock_guard lock(m_writerLock);
        return m_writer != nullptr;
    }
    const QString& path() const { return m_path; }

signals:
    // User-interface thread: the journal stopped writing (once per stall), or it could not be
    // created at all.
    void journalStopped(const QString& reason);
    // User-interface thread: the journal writes again.
    void journalResumed();
    // A new journal was created for a start of measurements.
    void journalStarted();

private:
    void measuringChanged(bool measuring);
    // Measurement threads.
    void readingMeasured(const SLiveReading& reading);

    const std::function<SJournalHeader()> m_header;
    const QString m_path;
    std::unique_ptr<CJournalWriter> m_writer;
    // Guards m_writer between the user-interface thread, which replaces it, and the measurement
    // threads, which append to it. The writer's close (a disk sync) runs outside it.
    mutable std::mutex m_writerLock;
    double m_start = 0; // of the journal m_writer writes
    bool m_measuring = false;
};
