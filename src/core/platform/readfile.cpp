/*
 * Opens and reads files with a check of their type and size first. OpenRegularFile opens the path
 * once and then examines the opened file, not the name; ReadRegularFile builds on it and checks
 * the size again after reading. Failures come back as an SError with a text for the user.
 */
#include "core/platform/readfile.h"

#include "core/platform/filename.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

qint64 ReadUpTo(QIODevice& in, char* data, qint64 expected) {
    qint64 got = 0;
    while (got < expected) {
        const qint64 n = in.read(data + got, expected - got);
        // Zero means the end or nothing available, a negative count an error; either way the
        // caller sees only the shorter total.
        if (n <= 0)
            break;
        got += n;
    }
    return got;
}

QString SystemErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

namespace {

SError tooLarge(qint64 maxBytes) {
    return SError{QStringLiteral("the file is larger than %1 bytes").arg(maxBytes)};
}

} // namespace

CExpected<std::unique_ptr<QFile>> OpenRegularFile(const QString& path, qint64 maxBytes) {
#ifdef Q_OS_UNIX
    // Turns escaped bytes back, so a name that is not valid UTF-8 still opens the right file.
    const QByteArray native = NativeFileName(path);
    // O_NONBLOCK keeps the open of a FIFO without a writer (or of a device) from waiting.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return SError{SystemErrorText(errno)};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // Saved first because close() may overwrite errno.
        const int error = errno;
        ::close(fd);
        return SError{SystemErrorText(error)};
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return SError{QStringLiteral("not a regular file")};
    }
    // A file of exactly maxBytes is accepted; a negative limit turns the check off.
    if (maxBytes >= 0 && info.st_size > maxBytes) {
        ::close(fd);
        return tooLarge(maxBytes);
    }
    // O_NONBLOCK was needed only for the open; the caller gets a descriptor in ordinary blocking
    // mode.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    auto file = std::make_unique<QFile>();
    // On success the QFile owns the descriptor and closes it; on failure it is still ours to
    // close.
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return SError{file->errorString()};
    }
    return file;
#else
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return SError{file->errorString()};
    if (file->isSequential())
        return SError{QStringLiteral("not a regular file")};
    if (maxBytes >= 0 && file->size() > maxBytes)
        return tooLarge(maxBytes);
    return file;
#endif
}

CExpected<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes) {
    CExpected<std::unique_ptr<QFile>> opened = OpenRegularFile(path, maxBytes);
    if (!opened)
        return SError{opened.error()};
    QFile& file = **opened;
    // The size was checked on open; a file that grows meanwhile is still read no further than this.
    const QByteArray bytes = maxBytes >= 0 ? file.read(std::min(file.size(), maxBytes) + 1) : file.readAll();
    if (file.error() != QFileDevice::NoError)
        return SError{file.errorString()};
    // The read asks for one byte beyond the size so that growth shows: with a limit of 100, a
    // 100-byte file that grew yields 101 bytes and is refused.
    if (maxBytes >= 0 && bytes.size() > maxBytes)
        return tooLarge(maxBytes);
    return bytes;
}
