#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

// The simulated voltmeter (build/momentrix-voltmeter-sim) as a child process on its own
// pseudo-terminal; arguments go to the simulator (e.g. {"--value", "1.5", "--rate", "50"}).
class SimulatedVoltmeter final {
public:
    explicit SimulatedVoltmeter(std::vector<std::string> arguments = {});
    ~SimulatedVoltmeter();
    SimulatedVoltmeter(const SimulatedVoltmeter&) = delete;
    SimulatedVoltmeter& operator=(const SimulatedVoltmeter&) = delete;

    bool started() const { return !m_path.empty(); }
    const std::string& path() const { return m_path; }
    void stop();

private:
    pid_t m_pid = -1;
    std::string m_path;
};
