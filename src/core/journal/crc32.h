#pragma once

#include <cstdint>
#include <span>

// CRC-32 (IEEE 802.3, reflected, as zlib computes it). `running` continues an earlier checksum, so a
// chain of blocks can be checked one block at a time.
std::uint32_t Crc32(std::span<const char> bytes, std::uint32_t running = 0);
