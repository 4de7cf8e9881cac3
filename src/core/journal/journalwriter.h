#pragma once

#include "core/journal/journalformat.h"
#include "core/result.h"

#include <QString>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Writes the journal of a running experiment on a thread of its own: append() only queues the
// reading, and the thread writes what has queued as one block and syncs it to the disk at most every
// `flushEvery`, so neither the user-interface thread nor the measurement thread ever waits for the
// disk. A write that fails (a full disk, a removed medium) stops the journal; the readings go on
// reaching the chart, and the failure is reported once.
//
// A journal is marked finished only by close(), which its owner calls once the experiment was saved
// or the user chose to discard it; every other end (stop(), the destructor) leaves it as a crash
// would, so the next start offers it for recovery.
class CJournalWriter final {
public:
    using FailureHandler = std::function<void(const QString& reason)>;

    // Creates the journal at `path` (a journal there is replaced); its thread writes the header and
    // syncs it first. A symbolic link at `path` is refused rather than followed. onFailure is called
    // on the journal's thread.
    static Expected<std::unique_ptr<CJournalWriter>>
    Create(const QString& path, const JournalHeader& header, FailureHandler onFailure = {},
           std::chrono::milliseconds flushEvery = std::chrono::milliseconds(500));

    ~CJournalWriter(); // stops, as stop() does: the journal stays recoverable
    CJournalWriter(const CJournalWriter&) = delete;
    CJournalWriter& operator=(const CJournalWriter&) = delete;

    // Any thread; never blocks on the disk.
    void append(const JournalReading& reading);
    // Writes what is queued, syncs and ends the journal's thread; later readings are dropped. The
    // journal is not marked finished. The first failure of the journal's life, if any, is the
    // result. Safe to call twice.
    Status stop();
    // stop(), then marks the journal finished (closed) and syncs. Safe to call twice.
    Status close();

    bool failed() const { return m_failed.load(); }
    const QString& path() const { return m_path; }
    // Readings written and synced so far.
    std::size_t written() const { return m_written.load(); }

private:
    CJournalWriter(int fd, QString path, std::array<char, JournalHeader::kSize> header,
                   FailureHandler onFailure, std::chrono::milliseconds flushEvery);
    void run();
    // Writes the queued readings as one block and syncs; false after a failure.
    bool flush(std::vector<JournalReading>& batch);
    void fail(const QString& reason);

    int m_fd;
    const QString m_path;
    const FailureHandler m_onFailure;
    const std::chrono::milliseconds m_flushEvery;
    const std::array<char, JournalHeader::kSize> m_header;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<JournalReading> m_pending;
    bool m_stopping = false;

    // The writer thread's own state.
    std::uint32_t m_sequence = 0;
    std::uint32_t m_runningCrc = 0;
    QString m_error;

    std::atomic<bool> m_failed{false};
    std::atomic<std::size_t> m_written{0};
    bool m_stopped = false;
    bool m_closed = false;
    std::thread m_thread;
};
