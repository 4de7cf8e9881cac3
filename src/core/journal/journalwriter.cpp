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

Expected<std::unique_ptr<CJournalWriter>> CJournalWriter::Create(const QString& path,
                                                                 const JournalHeader& header,
                                                                 FailureHandler onFailure,
                                                                 std::chrono::milliseconds flushEvery) {
    const QByteArray name = QFile::encodeName(path);
    // Not blocking: a FIFO planted under the name fails here instead of hanging the program.
    const int fd =
        ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP)
            return Error{
                QStringLiteral("%1 is a symbolic link; the journal is not written through it").arg(path)};
        return Error{QStringLiteral("%1: %2").arg(path, SystemError(error))};
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return Error{QStringLiteral("%1 is not a regular file").arg(path)};
    }
    JournalHeader open = header;
    open.closed = false;
    return std::unique_ptr<CJournalWriter>(
        new CJournalWriter(fd, path, open.encode(), std::move(onFailure), flushEvery));
}

CJournalWriter::CJournalWriter(int fd, QString path, std::array<char, JournalHeader::kSize> header,
                               FailureHandler onFailure, std::chrono::milliseconds flushEvery)
    : m_fd(fd), m_path(std::move(path)), m_onFailure(std::move(onFailure)), m_flushEvery(flushEvery),
      m_header(header) {
    m_thread = std::thread([this] { run(); });
}

CJournalWriter::~CJournalWriter() {
    stop();
    if (m_fd >= 0)
        ::close(m_fd);
}

void CJournalWriter::append(const JournalReading& reading) {
    if (m_failed.load())
        return;
    std::lock_guard lock(m_mutex);
    if (!m_stopping)
        m_pending.push_back(reading);
}

void CJournalWriter::run() {
    // The header is written here too: creating a journal costs the caller no wait for the disk.
    int error = WriteAll(m_fd, m_header);
    if (error == 0)
        error = Sync(m_fd);
    if (error != 0)
        fail(SystemError(error));
    std::vector<JournalReading> batch;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait_for(lock, m_flushEvery, [this] { return m_stopping; });
        const bool last = m_stopping;
        batch.swap(m_pending);
        lock.unlock();
        if (!batch.empty() && !m_failed.load())
            flush(batch);
        batch.clear();
        lock.lock();
        if (last && m_pending.empty())
            return;
    }
}

bool CJournalWriter::flush(std::vector<JournalReading>& batch) {
    std::span<const JournalReading> rest(batch);
    while (!rest.empty()) {
        const std::size_t n = std::min<std::size_t>(rest.size(), JournalBlockHeader::kMaxReadings);
        std::uint32_t crc = 0;
        const std::vector<char> block = EncodeJournalBlock(m_sequence, rest.first(n), m_runningCrc, crc);
        if (const int error = WriteAll(m_fd, block); error != 0) {
            // A partly written block fails its checksum and ends the journal there when it is read.
            fail(SystemError(error));
            return false;
        }
        m_runningCrc = crc;
        ++m_sequence;
        rest = rest.subspan(n);
    }
    if (const int error = Sync(m_fd); error != 0) {
        fail(SystemError(error));
        return false;
    }
    m_written += batch.size();
    return true;
}

void CJournalWriter::fail(const QString& reason) {
    m_error = reason;
    m_failed = true;
    {
        std::lock_guard lock(m_mutex);
        m_pending.clear();
    }
    if (m_onFailure)
        m_onFailure(reason);
}

Status CJournalWriter::stop() {
    if (!m_stopped) {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
        m_stopped = true;
    }
    return m_failed ? Status(Error{m_error}) : Status::ok();
}

Status CJournalWriter::close() {
    stop();
    if (m_closed)
        return m_failed ? Status(Error{m_error}) : Status::ok();
    m_closed = true;
    if (!m_failed) {
        const char closedMark = 1;
        int error = WriteAll(m_fd, std::span<const char>(&closedMark, 1), JournalHeader::kClosedOffset);
        if (error == 0)
            error = Sync(m_fd);
        if (error != 0) {
            m_error = SystemError(error);
            m_failed = true;
        }
    }
    ::close(m_fd);
    m_fd = -1;
    return m_failed ? Status(Error{m_error}) : Status::ok();
}
