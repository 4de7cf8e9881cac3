#pragma once

#include <QtEndian>

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

// Little-endian fields of fixed-size records, read and written one at a time at explicit offsets.
// Callers check sizes; these only move bytes.
namespace le {

template <class T>
inline T get(std::span<const char> bytes, std::size_t offset) {
    using U = std::conditional_t<
        sizeof(T) == 8, std::uint64_t,
        std::conditional_t<sizeof(T) == 4, std::uint32_t,
                           std::conditional_t<sizeof(T) == 2, std::uint16_t, std::uint8_t>>>;
    U raw;
    std::memcpy(&raw, bytes.data() + offset, sizeof(U));
    return std::bit_cast<T>(qFromLittleEndian(raw));
}

template <class T>
inline void put(std::span<char> bytes, std::size_t offset, T value) {
    using U = std::conditional_t<
        sizeof(T) == 8, std::uint64_t,
        std::conditional_t<sizeof(T) == 4, std::uint32_t,
                           std::conditional_t<sizeof(T) == 2, std::uint16_t, std::uint8_t>>>;
    const U raw = qToLittleEndian(std::bit_cast<U>(value));
    std::memcpy(bytes.data() + offset, &raw, sizeof(U));
}

} // namespace le
