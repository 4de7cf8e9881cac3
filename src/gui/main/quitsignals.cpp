/*
 * Carries Unix signals from their handler to the event loop through a process-wide pipe. The
 * handler writes one byte, the notifier on the read end calls readSignal, and that emits
 * quitRequested for each byte. Elsewhere than on Unix the class does nothing.
 */
#include "gui/main/quitsignals.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
#ifdef Q_OS_UNIX
// A signal handler may only do async-signal-safe work: it writes the signal number into a pipe
// whose other end the event loop watches.
int g_pipe[2] = {-1, -1};

extern "C" void onQuitSignal(int signalNumber) {
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
}
#endif
} // namespace

CQuitSignals::CQuitSignals(QObject* parent) : QObject(parent) {
#ifdef Q_OS_UNIX
    // A read end already open belongs to another instance. This one then keeps a null m_notifier,
    // which tells the destructor it has nothing to undo.
    if (g_pipe[0] >= 0 || ::pipe(g_pipe) != 0)
        return;
    for (int fd : g_pipe) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CQuitSignals::readSignal);

    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // System calls that a signal interrupts are restarted where the system allows it, instead of
    // failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
#endif
}

CQuitSignals::~CQuitSignals() {
#ifdef Q_OS_UNIX
    if (!m_notifier)
        return;
    struct sigaction action {};
    // Default handling returns before the pipe closes, so onQuitSignal is no longer installed when
    // its descriptor goes.
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
#endif
}

void CQuitSignals::readSignal() {
#ifdef Q_OS_UNIX
    unsigned char byte = 0;
    // The read end is non-blocking, so the loop ends once the pipe is empty instead of stalling
    // the event loop.
    while (::read(g_pipe[0], &byte, 1) == 1)
        emit quitRequested(byte);
#endif
}
