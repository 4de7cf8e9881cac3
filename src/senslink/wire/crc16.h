#pragma once

#include <cstddef>
#include <cstdint>

namespace senslink::wire {

// CRC-16/CCITT-FALSE: polynomial 0x1021, initial value 0xFFFF, no reflection, no final XOR.
// The check value of "123456789" is 0x29B1.
std::uint16_t Crc16(const std::uint8_t* data, std::size_t size, std::uint16_t crc = 0xFFFF);

} // namespace senslink::wire
