// The POSIX serial line: termios raw mode, poll() with an eventfd to cancel, TIOCGICOUNT for the
// driver's error counters. The Win32 transport (win32_serial.cpp) sits behind the same interface.
#include "senslink/port/transport.h"

#if !defined(_WIN32)

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/serial.h>
#endif

namespace senslink {
namespace {

// B0 stands for a rate that is not listed; the opener then leaves the line's speed alone.
speed_t SpeedConstant(int baud) {
    switch (baud) {
    case 9600:
        return B9600;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    case 230400:
        return B230400;
#ifdef B460800
    case 460800:
        return B460800;
#endif
#ifdef B921600
    case 921600:
        return B921600;
#endif
    default:
        return B0;
    }
}

class CPosixSerial final : public CTransport {
public:
    // The object takes ownership of both descriptors. Driver counters may already be above zero,
    // so their values at this moment become the baseline for lineCounters().
    CPosixSerial(int fd, int wakeFd) : m_fd(fd), m_wakeFd(wakeFd) { m_baseline = readCounters(); }

    ~CPosixSerial() override {
        // The exclusive flag belongs to the terminal, not to this descriptor: leave it clear for the next
        // opener (a pseudo-terminal outlives us when the simulator holds its slave side open).
        ::ioctl(m_fd, TIOCNXCL);
        ::close(m_fd);
        ::close(m_wakeFd);
    }

    CPosixSerial(const CPosixSerial&) = delete;
    CPosixSerial& operator=(const CPosixSerial&) = delete;

    SReadResult read(std::uint8_t* buffer, std::size_t size, int timeoutMs) override {
        // Waits on the line and the wake descriptor together, so cancel() ends the wait at once
        // instead of after timeoutMs.
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        const int ready = ::poll(fds, 2, timeoutMs);
        // A signal that interrupts the wait is no failure: the caller gets the same empty result
        // as on a timeout.
        if (ready < 0)
            return errno == EINTR ? SReadResult{} : SReadResult{ReadStatus::Error, 0, errno};
        // Tested before the data, so a cancel wins even on a busy line. The event counter is never
        // read back, so after one cancel() every later read that gets past the poll reports
        // Cancelled too.
        if (fds[1].revents & POLLIN)
            return {ReadStatus::Cancelled, 0, 0};
        if (ready == 0)
            return {};
        // Hang-up and error events are not tested here; they fall through to read(), whose result
        // tells what happened.
        if (fds[0].revents & POLLNVAL)
            return {ReadStatus::Lost, 0, EBADF};
        const ssize_t got = ::read(m_fd, buffer, size);
        if (got > 0)
            return {ReadStatus::Data, static_cast<std::size_t>(got), 0};
        if (got == 0) // a raw line that polls readable and reads nothing has hung up
            return {ReadStatus::Lost, 0, 0};
        const int error = errno;
        if (error == EAGAIN || error == EINTR)
            return {};
        // These errors mean the device itself is gone, such as an unplugged USB adapter, and are
        // kept apart from other read errors.
        if (error == EIO || error == ENXIO || error == ENODEV || error == EBADF)
            return {ReadStatus::Lost, 0, error};
        return {ReadStatus::Error, 0, error};
    }

    bool write(const std::uint8_t* data, std::size_t size) override {
        // Held for the whole buffer, so writes from different threads cannot mix their bytes on
        // the line.
        std::lock_guard lock(m_writeMutex);
        // One deadline for the whole call, looked at only when a write makes no progress. After a
        // false result part of the data may already have gone out.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (size > 0) {
            const ssize_t put = ::write(m_fd, data, size);
            if (put > 0) {
                data += put;
                size -= static_cast<std::size_t>(put);
                continue;
            }
            if (put < 0 && errno != EAGAIN && errno != EINTR)
                return false;
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            // Sleeps until the driver has room, at most 20 ms at a time, so that the deadline is
            // checked regularly.
            pollfd fd{m_fd, POLLOUT, 0};
            ::poll(&fd, 1, 20);
        }
        return true;
    }

    void cancel() override {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(m_wakeFd, &one, sizeof one);
    }

    void flushInput() override { ::tcflush(m_fd, TCIFLUSH); }

    SLineCounters lineCounters() override {
        SLineCounters now = readCounters();
        if (!now.available)
            return now;
        // Reports only what happened since this object was created: a baseline of 7 framing errors
        // and a driver count of 9 give 2.
        now.breaks -= m_baseline.breaks;
        now.framing -= m_baseline.framing;
        now.overrun -= m_baseline.overrun;
        now.parity -= m_baseline.parity;
        now.bufferOverrun -= m_baseline.bufferOverrun;
        return now;
    }

    int bytesWaiting() override {
        int waiting = 0;
        if (::ioctl(m_fd, FIONREAD, &waiting) != 0)
            return 0;
        return waiting;
    }

private:
    // Where the driver or platform offers no such counters, available is not set here and
    // lineCounters() skips the subtraction.
    SLineCounters readCounters() const {
        SLineCounters counters;
#if defined(__linux__) && defined(TIOCGICOUNT)
        serial_icounter_struct icount{};
        if (::ioctl(m_fd, TIOCGICOUNT, &icount) == 0) {
            counters.available = true;
            counters.breaks = static_cast<std::uint32_t>(icount.brk);
            counters.framing = static_cast<std::uint32_t>(icount.frame);
            counters.overrun = static_cast<std::uint32_t>(icount.overrun);
            counters.parity = static_cast<std::uint32_t>(icount.parity);
            counters.bufferOverrun = static_cast<std::uint32_t>(icount.buf_overrun);
        }
#endif
        return counters;
    }

    int m_fd;
    int m_wakeFd;
    SLineCounters m_baseline;
    std::mutex m_writeMutex;
};

} // namespace

std::unique_ptr<CTransport> OpenSerialTransport(const std::string& device, int baud, int& error) {
    error = 0;
    // O_NONBLOCK keeps the open from waiting for a carrier signal and later reads and writes from
    // blocking; O_NOCTTY keeps the line from becoming the process's controlling terminal.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    termios tio{};
    // Anything that is not a terminal, such as a plain file, is turned away before any setting is
    // changed.
    if (!::isatty(fd) || ::tcgetattr(fd, &tio) != 0) {
        error = ENOTTY;
        ::close(fd);
        return nullptr;
    }
    // Like a Windows COM port, the line belongs to one opener at a time.
    ::ioctl(fd, TIOCEXCL);
    ::cfmakeraw(&tio);
    // CLOCAL ignores the modem control lines and CREAD enables the receiver. With the 8 data bits
    // set by cfmakeraw, the next line gives 8N1 without hardware flow control.
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
    // With both at 0, read() returns at once with whatever is there; the waiting is left to
    // poll().
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    const speed_t speed = SpeedConstant(baud);
    // B0 is never applied, because as a speed it asks the terminal to hang up.
    if (speed != B0) {
        ::cfsetispeed(&tio, speed);
        ::cfsetospeed(&tio, speed);
    }
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        // Saved before close(), which may overwrite errno.
        error = errno;
        ::close(fd);
        return nullptr;
    }
    ::tcflush(fd, TCIOFLUSH);
    // Non-blocking, so cancel() can never stall on the write to it.
    const int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        error = errno;
        ::close(fd);
        return nullptr;
    }
    // From here on the object's destructor closes both descriptors; the failure paths above close
    // the line themselves.
    return std::make_unique<CPosixSerial>(fd, wakeFd);
}

} // namespace senslink

#endif // !_WIN32
