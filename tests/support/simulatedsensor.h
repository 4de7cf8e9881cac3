#pragma once

#include "support/simulatorprocess.h"

#include <utility>

// The simulated sensor (build/momentrix-sensor-sim) on its own pseudo-terminal; arguments go to the
// simulator (e.g. {"--rpm", "1500"}).
class SimulatedSensor final : public SimulatorProcess {
public:
    explicit SimulatedSensor(std::vector<std::string> arguments = {})
        : SimulatorProcess("momentrix-sensor-sim", std::move(arguments)) {}
};
