#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

// A simulator of the build tree (build/<name>) as a child process on its own pseudo-terminal, whose
// path it prints as its first line; the arguments go to the simulator after "--quiet".
class CSimulatorProcess {
public:
    CSimulatorProcess(const char* name, std::vector<std::string> arguments);
    ~CSimulatorProcess();
    CSimulatorProcess(const CSimulatorProcess&) = delete;
    CSimulatorProcess& operator=(const CSimulatorProcess&) = delete;

    bool started() const { return !m_path.empty(); }
    const std::string& path() const { return m_path; }
    pid_t pid() const { return m_pid; }
    void stop();
    // The simulator falls silent at once (stopped by SIGSTOP) while its pseudo-terminal stays open:
    // a silent sensor, whatever the machine's load, with no timing in the simulator's arguments.
    void suspend();

private:
    pid_t m_pid = -1;
    std::string m_path;
};
