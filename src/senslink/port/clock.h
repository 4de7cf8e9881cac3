#pragma once

#include <cstdint>

namespace senslink {

// Milliseconds of the monotonic clock, truncated to 32 bits: the program's GetTickCount().
std::uint32_t TickNow();

// Local date and time as days since 30 December 1899, the fraction being the time of day.
double OleDateNow();

} // namespace senslink
