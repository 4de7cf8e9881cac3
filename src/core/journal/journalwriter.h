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
// disk. A write that fails (a full disk, a removed medium) is tried again every kRetryEvery with
// every reading not yet written, so the journal catches up when space returns; meanwhile at most
// kMaxUnwritten readings are kept, and later ones are left out of the journal (counted in
// dropped()). Each stall is reported once when it begins and once when the journal writes again.
//
// A journal is marked finished only by close(), which its owner calls once the experiment was saved
// or the user chose to discard it; every other end (stop(), the destructor) leaves it as a crash
// would, so the next start offers it for recovery.
class CJournalWriter final {
public:
    using FailureHandler = std::function<void(const QString& reason)>;
    using ResumeHandler = std::function<void()>;

    static constexpr std::chrono::milliseconds kRetryEvery{2000};
    // 24 MiB of readings: days of the fastest averaging on one slot.
    static constexpr std::size_t kMaxUnwritten = std::size_t{1} << 20;

    // Creates the journal at `path` (a journal there is replaced); its thread writes the header and
    // syncs it first. A symbolic link at `path` is refused rather than followed. onFailure (when the
    // journal stops writing) and onResume (when it writes again) are called on the journal's thread.
    static CExpected<std::unique_ptr<CJournalWriter>>
    Create(const QString& path, const SJournalHeader& header, FailureHandler onFailure = {},
           std::chrono::milliseconds flushEvery = std::chrono::milliseconds(500),
           ResumeHandler onResume = {});

    ~CJournalWriter(); // stops, as stop() does: the journal stays recoverable
    CJournalWriter(const CJournalWriter&) = delete;
    CJournalWriter& operator=(const CJournalWriter&) = delete;

    // Any thread; never blocks on the disk.
    void append(const SJournalReading& reading);
    // Writes what is queued (one try, however the disk is), syncs and ends the journal's thread;
    // later readings are dropped. The journal is not marked finished. When that try failed, the
    // failure is the result and what it could not write stays unwritten. Safe to call twice.
    CStatus stop();
    // stop(), then one more try at whatever is still unwritten, and marks the journal finished
    // (closed) and syncs. A journal that could not write everything is not marked closed, and the
    // failure is the result. Safe to call twice.
    CStatus close();

    // Not writing now: the last write failed and is waiting for its next try.
    bool failed() const { return m_failed.load(); }
    // Readings left out of the journal because kMaxUnwritten were waiting.
    std::size_t dropped() const { return m_dropped.load(); }
    const QString& path() const { return m_path; }
    // Readings written and synced so far.
    std::size_t written() const { return m_written.load(); }

private:
    CJournalWriter(int fd, QString path, std::vector<char> header, FailureHandler onFailure,
                   std::chrono::milliseconds flushEvery, ResumeHandler onResume);
    void run();
    // Writes the header when it is not yet on the disk, then the unwritten readings as blocks, and
    // syncs; the system's error number on failure, when nothing of this try counts as written.
    int flush();
    void fail(const QString& reason);
    void resume();

    int m_fd;
    const QString m_path;
    const FailureHandler m_onFailure;
    const ResumeHandler m_onResume;
    const std::chrono::milliseconds m_flushEvery;
    const std::vector<char> m_header; // the header and, with several sensors, the slot records

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<SJournalReading> m_pending;
    bool m_stopping = false;

    // The writer thread's own state.
    std::vector<SJournalReading> m_unwritten; // taken from m_pending, not yet on the disk
    bool m_headerWritten = false;
    off_t m_end = 0; // where the journal's last synced block ends
    std::uint32_t m_sequence = 0;
    std::uint32_t m_runningCrc = 0;
    QString m_error;

    std::atomic<bool> m_failed{false};
    std::atomic<std::size_t> m_written{0};
    std::atomic<std::size_t> m_waiting{0}; // readings in m_pending and m_unwritten
    std::atomic<std::size_t> m_dropped{0};
    bool m_stopped = false;
    bool m_closed = false;
    std::thread m_thread;
};
