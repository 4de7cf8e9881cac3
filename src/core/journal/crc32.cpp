/*
 * Computes a CRC-32 byte by byte from a 256-entry table that is built at compile time.
 */
#include "core/journal/crc32.h"

#include <array>

namespace {

constexpr std::array<std::uint32_t, 256> MakeTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kTable = MakeTable();

} // namespace

std::uint32_t Crc32(std::span<const char> bytes, std::uint32_t running) {
    // Undoes the final inversion of the earlier result, so Crc32(b, Crc32(a)) equals the checksum
    // of a followed by b. An empty span returns running unchanged.
    std::uint32_t c = ~running;
    for (const char byte : bytes)
        c = kTable[(c ^ static_cast<std::uint8_t>(byte)) & 0xFFu] ^ (c >> 8);
    return ~c;
}
