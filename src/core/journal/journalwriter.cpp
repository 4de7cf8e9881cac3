#include "core/journal/journalwriter.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Writes all of `bytes` at `offset` (or appends with -1); the system's error number on failure.
int WriteAll(int fd, std::span<const char> bytes, off_t offset = -1) {
    while (!bytes.empty()) {
        const ssize_t put = offset < 0 ? ::write(fd, bytes.data(), bytes.size())
                                       : ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (put == 0)
            return ENOSPC;
        bytes = bytes.subspan(static_cast<std::size_t>(put));
        if (offset >= 0)
            offset += put;
    }
    return 0;
}

int Sync(int fd) {
    return ::fdatasync(fd) == 0 ? 0 : errno;
}

} // namespace

CExpected<std::unique_ptr<CJournalWriter>>
CJournalWriter::Create(const QString& path, const SJournalHeader& header, FailureHandler onFailure,
                       std::chrono::milliseconds flushEvery, ResumeHandler onResume) {
    const QByteArray name = QFile::encodeName(path);
    // Not blocking: a FIFO planted under the name fails here instead of hanging the program.
    const int fd =
        ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP)
            return SError{
                QStringLiteral("%1 is a symbolic link; the journal is not written through it").arg(path)};
        return SError{QStringLiteral("%1: %2").arg(path, SystemError(error))};
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return SError{QStringLiteral("%1 is not a regular file").arg(path)};
    }
    SJournalHeader open = header;
    open.closed = false;
    const auto head = open.encode();
    std::vector<char> bytes(head.begin(), head.end());
    const std::vector<char> slotRecords = open.encodeSlots();
    bytes.insert(bytes.end(), slotRecords.begin(), slotRecords.end());
    return std::unique_ptr<CJournalWriter>(new CJournalWriter(
        fd, path, std::move(bytes), std::move(onFailure), flushEvery, std::move(onResume)));
}

CJournalWriter::CJournalWriter(int fd, QString path, std::vector<char> header, FailureHandler onFailure,
                               std::chrono::milliseconds flushEvery, ResumeHandler onResume)
    : m_fd(fd), m_path(std::move(path)), m_onFailure(std::move(onFailure)), m_onResume(std::move(onResume)),
      m_flushEvery(flushEvery), m_header(std::move(header)) {
    m_thread = std::thread([this] { run(); });
}

CJournalWriter::~CJournalWriter() {
    stop();
    if (m_fd >= 0)
        ::close(m_fd);
}

void CJournalWriter::append(const SJournalReading& reading) {
    // Past the bound the oldest unwritten readings are kept, so the journal stays one unbroken run
    // from its start; the window's experiment still holds the later ones.
    if (m_waiting.load() >= kMaxUnwritten) {
        ++m_dropped;
        return;
    }
    std::lock_guard lock(m_mutex);
    if (!m_stopping) {
        m_pending.push_back(reading);
        ++m_waiting;
    }
}

void CJournalWriter::run() {
    // The header is written here too: creating a journal costs the caller no wait for the disk.
    std::unique_lock lock(m_mutex);
    bool first = true;
    for (;;) {
        if (!first)
            m_wake.wait_for(lock, m_failed.load() ? kRetryEvery : m_flushEvery,
                            [this] { return m_stopping; });
        first = false;
        const bool last = m_stopping;
        m_unwritten.insert(m_unwritten.end(), m_pending.begin(), m_pending.end());
        m_pending.clear();
        lock.unlock();
        if (!m_headerWritten || !m_unwritten.empty()) {
            if (const int error = flush(); error != 0)
                fail(SystemError(error));
            else
                resume();
        }
        lock.lock();
        if (last && m_pending.empty())
            return;
    }
}

int CJournalWriter::flush() {
    off_t end = m_end;
    if (!m_headerWritten) {
        if (const int error = WriteAll(m_fd, m_header, 0); error != 0)
            return error;
        end = static_cast<off_t>(m_header.size());
    }
    std::uint32_t sequence = m_sequence;
    std::uint32_t runningCrc = m_runningCrc;
    std::span<const SJournalReading> rest(m_unwritten);
    while (!rest.empty()) {
        const std::size_t n = std::min<std::size_t>(rest.size(), SJournalBlockHeader::kMaxReadings);
        std::uint32_t crc = 0;
        const std::vector<char> block = EncodeJournalBlock(sequence, rest.first(n), runningCrc, crc);
        if (const int error = WriteAll(m_fd, block, end); error != 0) {
            // The torn block goes, so the space it took is free for the next try; should that fail
            // too, the next try overwrites it, and a reader stops at its checksum meanwhile.
            const int truncated = ::ftruncate(m_fd, m_headerWritten ? m_end : 0);
            static_cast<void>(truncated);
            return error;
        }
        runningCrc = crc;
        ++sequence;
        end += static_cast<off_t>(block.size());
        rest = rest.subspan(n);
    }
    if (const int error = Sync(m_fd); error != 0)
        return error;
    m_headerWritten = true;
    m_end = end;
    m_sequence = sequence;
    m_runningCrc = runningCrc;
    m_written += m_unwritten.size();
    m_waiting -= m_unwritten.size();
    m_unwritten.clear();
    return 0;
}

void CJournalWriter::fail(const QString& reason) {
    m_error = reason;
    if (m_failed.exchange(true))
        return; // this stall was reported when it began
    if (m_onFailure)
        m_onFailure(reason);
}

void CJournalWriter::resume() {
    if (!m_failed.exchange(false))
        return;
    m_error.clear();
    if (m_onResume)
        m_onResume();
}

CStatus CJournalWriter::stop() {
    if (!m_stopped) {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
        m_stopped = true;
    }
    return m_failed ? CStatus(SError{m_error}) : CStatus::ok();
}

CStatus CJournalWriter::close() {
    stop();
    if (m_closed)
        return m_failed ? CStatus(SError{m_error}) : CStatus::ok();
    // The disk may have had room again since the stop (the experiment was saved meanwhile): one more
    // try, here, since the journal's thread has ended.
    if (m_failed) {
        if (const int error = flush(); error != 0)
            fail(SystemError(error));
        else
            resume();
    }
    m_closed = true;
    if (!m_failed && m_headerWritten) {
        const char closedMark = 1;
        int error = WriteAll(m_fd, std::span<const char>(&closedMark, 1), SJournalHeader::kClosedOffset);
        if (error == 0)
            error = Sync(m_fd);
        if (error != 0) {
            m_error = SystemError(error);
            m_failed = true;
        }
    }
    ::close(m_fd);
    m_fd = -1;
    return m_failed ? CStatus(SError{m_error}) : CStatus::ok();
}
