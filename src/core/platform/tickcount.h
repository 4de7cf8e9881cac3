#pragma once

#include <cstdint>

// Milliseconds since an arbitrary start (system boot where the platform has it), 32 bits,
// wrapping every 49.7 days like the Windows tick count. Differences are taken modulo 2^32.
std::uint32_t GetTickCount();
