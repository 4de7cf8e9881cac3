/*
 * Opens the simulator's end of the line, as a new pseudo-terminal or an existing device, and
 * switches it to raw mode. A failed open leaves its descriptors to the destructor. Call one open
 * method, once per object, because another call would overwrite the descriptors held.
 */
#include "line.h"

#include "senslink/wire/frames.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace sim {
namespace {

bool MakeRaw(int fd, bool setSpeed) {
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return false;
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    // With both at 0 a read returns at once, with 0 bytes if nothing has arrived.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (setSpeed) {
        ::cfsetispeed(&tio, B460800);
        ::cfsetospeed(&tio, B460800);
    }
    return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

} // namespace

CLine::~CLine() {
    if (m_slaveFd >= 0)
        ::close(m_slaveFd);
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CLine::openPseudoTerminal(std::string& error) {
    m_fd = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_fd < 0 || ::grantpt(m_fd) != 0 || ::unlockpt(m_fd) != 0) {
        error = std::string("cannot create a pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    const char* name = ::ptsname(m_fd);
    if (!name) {
        error = "cannot name the pseudo-terminal";
        return false;
    }
    m_hostPath = name;
    // Held open so the master does not see a hang-up each time the host closes its end.
    m_slaveFd = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slaveFd < 0 || !MakeRaw(m_slaveFd, false)) {
        error = std::string("cannot set up ") + name + ": " + std::strerror(errno);
        return false;
    }
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_fd, F_SETFD, FD_CLOEXEC);
    return true;
}

bool CLine::openDevice(const std::string& path, std::string& error) {
    // O_NONBLOCK keeps the open from waiting for a carrier signal, and O_NOCTTY keeps the device
    // from becoming the controlling terminal.
    m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0 || !MakeRaw(m_fd, true)) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    m_hostPath = path;
    return true;
}

} // namespace sim
