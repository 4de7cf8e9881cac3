#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

// Ends a measurement run promptly: on SIGINT, SIGTERM, SIGHUP (the terminal closed, the ssh link
// dropped) or SIGPIPE (the reader of the output went away), and when the run's time is up. A
// watcher thread closes the given port at once, so a _ReadItem waiting out a long averaging window
// returns -1 then instead of seconds later (-1: no port; a command that measures through the
// measurement session passes the stop on to it, which closes its ports). While it lives, SIGPIPE never kills
// the process: a write to a closed pipe fails and the run stops printing.
class CRunStopper final {
public:
    explicit CRunStopper(std::int32_t handle);
    ~CRunStopper();
    CRunStopper(const CRunStopper&) = delete;
    CRunStopper& operator=(const CRunStopper&) = delete;

    // True once a signal came or the time is up; the port is then closed (or about to be).
    bool stopped() const { return m_stopped.load(); }
    // The run ends `seconds` from now; 0 for no limit.
    void limitTo(double seconds);
    // The port a stop closes from now on (the port was opened again after a lost link).
    void watchPort(std::int32_t handle) { m_handle = handle; }
    // Further ports a stop closes too (a run over several slots), up to three.
    void alsoClose(std::int32_t handle);

private:
    void watch();

    std::atomic<std::int32_t> m_handle;
    std::atomic<std::int32_t> m_more[3] = {-1, -1, -1};
    std::atomic<bool> m_stopped{false};
    std::atomic<bool> m_finished{false};
    std::atomic<std::int64_t> m_deadlineNs{0}; // steady clock; 0: none
    std::thread m_watcher;
};

// Prints to stdout until a write fails (closed pipe, vanished terminal), then stays silent so the
// run can still end normally and write its file.
class COutputLine final {
public:
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool failed() const { return m_failed; }

private:
    bool m_failed = false;
};
