/*
 * Ends a run from a watcher thread: the signal handler just stores the signal number, and the
 * thread polls it together with the deadline, marks the run stopped and closes the ports. The
 * handlers are installed before the thread starts, and the thread is joined before they are put
 * back. Handles, flags and deadline are atomics because the run's thread sets them while the
 * watcher reads them.
 */
#include "runstop.h"

#include "senslink/senslink.h"

#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
constexpr auto kPoll = std::chrono::milliseconds(10);
using Clock = std::chrono::steady_clock;

std::atomic<int> g_signal{0};
struct sigaction g_previous[std::size(kSignals)];

extern "C" void OnStopSignal(int signal) {
    g_signal = signal;
}

} // namespace

CRunStopper::CRunStopper(std::int32_t handle) : m_handle(handle) {
    g_signal = 0;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &action, &g_previous[i]);
    m_watcher = std::thread([this] { watch(); });
}

CRunStopper::~CRunStopper() {
    // The watcher sees this flag at its next poll, so the join takes about 10 ms at most unless it
    // is just closing ports.
    m_finished = true;
    m_watcher.join();
    // The rest of the command may still print; a closed pipe must not kill it before it is done.
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        if (kSignals[i] == SIGPIPE)
            std::signal(SIGPIPE, SIG_IGN);
        else
            sigaction(kSignals[i], &g_previous[i], nullptr);
    }
}

void CRunStopper::limitTo(double seconds) {
    if (seconds <= 0) {
        m_deadlineNs = 0;
        return;
    }
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    m_deadlineNs = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch()).count();
}

void CRunStopper::alsoClose(std::int32_t handle) {
    for (auto& more : m_more) {
        // A failed exchange overwrites its expected value, so this must be -1 afresh for each
        // slot. With all three slots taken the handle is not stored.
        std::int32_t none = -1;
        if (more.compare_exchange_strong(none, handle))
            return;
    }
}

void CRunStopper::watch() {
    while (!m_finished) {
        const std::int64_t deadline = m_deadlineNs;
        const std::int64_t now =
            std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
        if (g_signal != 0 || (deadline != 0 && now >= deadline)) {
            // Set before the ports are closed, so a reader whose call returns because of the
            // closing already finds stopped() true.
            m_stopped = true;
            _ClosePort(m_handle);
            for (const auto& more : m_more)
                if (more >= 0)
                    _ClosePort(more);
            return;
        }
        std::this_thread::sleep_for(kPoll);
    }
}

void COutputLine::print(const char* format, ...) {
    if (m_failed)
        return;
    std::va_list args;
    va_start(args, format);
    const int written = std::vprintf(format, args);
    va_end(args);
    // Flushing on each print makes a closed pipe show here, not later when the buffer fills.
    if (written < 0 || std::fflush(stdout) != 0 || std::ferror(stdout))
        m_failed = true;
}
