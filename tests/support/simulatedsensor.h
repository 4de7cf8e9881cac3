#pragma once

#include "support/simulatorprocess.h"

#include <utility>

// The simulated sensor (build/momentrix-sensor-sim) on its own pseudo-terminal; arguments go to the
// simulator (e.g. {"--rpm", "1500"}).
class CSimulatedSensor final : public CSimulatorProcess {
public:
    explicit CSimulatedSensor(std::vector<std::string> arguments = {})
        : CSimulatorProcess("momentrix-sensor-sim", std::move(arguments)) {}
};
