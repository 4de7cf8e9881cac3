#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

// The simulated sensor (build/momentrix-sensor-sim) as a child process on its own pseudo-terminal.
class SimulatedSensor final {
public:
    explicit SimulatedSensor(std::vector<std::string> arguments = {});
    ~SimulatedSensor();
    SimulatedSensor(const SimulatedSensor&) = delete;
    SimulatedSensor& operator=(const SimulatedSensor&) = delete;

    bool started() const { return !m_path.empty(); }
    const std::string& path() const { return m_path; }
    void stop();

private:
    pid_t m_pid = -1;
    std::string m_path;
};
