#pragma once

// monitor over several ports at once: one slot per --port, in the order given.
struct SMonitorSlot {
    int port = 0;
    const char* device = nullptr; // null: the port's own device
};

#include <vector>

// Opens every slot's port and waits for each sensor's ID (each its own wait, all at once); a slot
// whose sensor does not answer is reported by its port and left closed, the others are read. Prints
// the averaged readings of all open slots, one line per pass, and, when the pair of the program
// settings (INPUT_SLOT, OUTPUT_SLOT) has both slots open, the efficiency and the speed ratio. A
// slot whose link is lost is reported; the others go on unless STOP_ALL_ON_LOSS (the default)
// says to stop. Exit status 1 when a slot could not be read or was lost.
int RunMonitorSlots(const std::vector<SMonitorSlot>& slots, double seconds, double average, int filter);
