// momentrix-voltmeter-sim: a voltmeter in software, for the calibration window's demos and tests.
#include "options.h"
#include "readings.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_stop{false};

void OnSignal(int) {
    g_stop = true;
}

bool MakeRaw(int fd) {
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return false;
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    ::cfsetispeed(&tio, B57600);
    ::cfsetospeed(&tio, B57600);
    return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

// The voltmeter's side of the line: the master of a pseudo-terminal (its slave kept open, so bytes
// wait there until the host reads them), or a serial device.
class CLine {
public:
    ~CLine() { close(); }

    bool open(const vsim::Options& o, std::string& error) {
        if (!o.device.empty()) {
            m_fd = ::open(o.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            if (m_fd < 0 || !MakeRaw(m_fd)) {
                error = "cannot open " + o.device + ": " + std::strerror(errno);
                return false;
            }
            m_path = o.device;
            return true;
        }
        m_fd = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_fd < 0 || ::grantpt(m_fd) != 0 || ::unlockpt(m_fd) != 0 || !::ptsname(m_fd)) {
            error = std::string("cannot create a pseudo-terminal: ") + std::strerror(errno);
            return false;
        }
        m_path = ::ptsname(m_fd);
        m_slave = ::open(m_path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_slave < 0 || !MakeRaw(m_slave)) {
            error = "cannot set up " + m_path + ": " + std::strerror(errno);
            return false;
        }
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(m_fd, F_SETFD, FD_CLOEXEC);
        if (!o.link.empty()) {
            ::unlink(o.link.c_str());
            if (::symlink(m_path.c_str(), o.link.c_str()) != 0) {
                error = "cannot link " + o.link;
                return false;
            }
        }
        return true;
    }

    void close() {
        if (m_slave >= 0)
            ::close(m_slave);
        if (m_fd >= 0)
            ::close(m_fd);
        m_slave = m_fd = -1;
        for (const int slave : m_awaySlaves)
            ::close(slave);
        m_awaySlaves.clear();
    }

    // The voltmeter is unplugged: its name goes first, then the line, so a host that opens the name
    // again finds nothing. The slave side of the pseudo-terminal stays open while the simulator lives:
    // its number stays taken, and a host that keeps opening the old path cannot get the line of a
    // later pseudo-terminal (another program's sensor) that the system would give the same number.
    void goAway(const vsim::Options& o) {
        if (!o.link.empty())
            ::unlink(o.link.c_str());
        if (m_fd >= 0)
            ::close(m_fd);
        if (m_slave >= 0)
            m_awaySlaves.push_back(m_slave);
        m_slave = m_fd = -1;
    }

    // Drains what the host sent (a voltmeter ignores it) and writes the bytes: by default it waits
    // for room on a full line, as a UART waits for its FIFO, until keepWaiting says stop; with
    // dropWhenFull it drops what the line cannot take now (a fault to try on purpose).
    template <class KeepWaiting>
    void send(const std::string& bytes, bool dropWhenFull, KeepWaiting keepWaiting) {
        char in[256];
        while (::read(m_fd, in, sizeof in) > 0) {
        }
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t put = ::write(m_fd, bytes.data() + done, bytes.size() - done);
            if (put > 0) {
                done += static_cast<std::size_t>(put);
                continue;
            }
            if (put < 0 && errno == EINTR)
                continue;
            if (dropWhenFull || (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK) || !keepWaiting())
                return;
            pollfd p{m_fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
        }
    }

    const std::string& path() const { return m_path; }

private:
    int m_fd = -1;
    int m_slave = -1;
    std::vector<int> m_awaySlaves; // the slave sides of the lines that went away
    std::string m_path;
};

void Log(const vsim::Options& o, const std::string& text) {
    if (!o.quiet)
        std::fprintf(stderr, "momentrix-voltmeter-sim: %s\n", text.c_str());
}

} // namespace

int main(int argc, char** argv) {
    const auto options = vsim::ParseOptions(argc, argv);
    if (!options)
        return 2;
    const vsim::Options& o = *options;

    CLine line;
    std::string error;
    if (!line.open(o, error)) {
        std::fprintf(stderr, "momentrix-voltmeter-sim: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", line.path().c_str());
    std::fflush(stdout);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGHUP, OnSignal);
    std::signal(SIGPIPE, SIG_IGN);
    Log(o, "voltmeter on " + line.path());

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / o.rate));
    auto next = start;
    long n = 0;
    bool away = false;
    bool wentAway = false; // it goes away once
    // A simulator whose parent died (a test that crashed) goes too instead of running on for ever.
    const pid_t parent = ::getppid();
    while (!g_stop && ::getppid() == parent) {
        const double now = std::chrono::duration<double>(Clock::now() - start).count();
        if (o.awayAt > 0 && !wentAway && now >= o.awayAt) {
            away = wentAway = true;
            Log(o, "going away");
            // Without a time to come back it stays away until it is told to end.
            line.goAway(o);
        }
        if (away && o.awayFor >= 0 && now >= o.awayAt + o.awayFor) {
            away = false;
            if (!line.open(o, error)) {
                std::fprintf(stderr, "momentrix-voltmeter-sim: %s\n", error.c_str());
                return 1;
            }
            Log(o, "back on " + line.path());
        }
        const bool paused = o.pauseFor > 0 && now >= o.pauseAt && now < o.pauseAt + o.pauseFor;
        if (!away && !paused)
            line.send(vsim::LineAt(o, ++n, now), o.dropWhenFull,
                      [&] { return !g_stop && ::getppid() == parent; });
        next += period;
        const auto current = Clock::now();
        if (next < current)
            next = current;
        std::this_thread::sleep_until(next);
    }
    if (!o.link.empty())
        ::unlink(o.link.c_str());
    return 0;
}
