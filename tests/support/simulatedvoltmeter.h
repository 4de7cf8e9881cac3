#pragma once

#include "support/simulatorprocess.h"

#include <utility>

// The simulated voltmeter (build/momentrix-voltmeter-sim) on its own pseudo-terminal; arguments go to
// the simulator (e.g. {"--value", "1.5", "--rate", "50"}).
class CSimulatedVoltmeter final : public CSimulatorProcess {
public:
    explicit CSimulatedVoltmeter(std::vector<std::string> arguments = {})
        : CSimulatorProcess("momentrix-voltmeter-sim", std::move(arguments)) {}
};
