#include "core/datafile/fixedformat.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::array<std::uint64_t, 10> kPowersOfTen = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000,
};

// Below this the scaled value rounds to a whole number a uint64 holds.
constexpr double kFastLimit = 9.0e15;

char* padTo(char* out, const char* text, std::size_t length, int width) {
    const int pad = width - static_cast<int>(length);
    for (int i = 0; i < pad; ++i)
        *out++ = ' ';
    std::memcpy(out, text, length);
    return out + length;
}

} // namespace

char* FormatFixed(char* out, float value, int width, int decimals) {
    char text[kFixedFormatMaxChars];
    char* end = text;
    // A float has 24 significant bits and 10^9 needs 21 more, so the product below is exact in a
    // double: rounding it to an integer in the current rounding mode (ties to even) is exactly what
    // printf does with the binary value. Huge values, NaN and infinities take the slow exact path.
    const double scaled = std::fabs(static_cast<double>(value)) * static_cast<double>(kPowersOfTen[decimals]);
    if (scaled < kFastLimit) {
        const auto units = static_cast<std::uint64_t>(std::nearbyint(scaled));
        if (std::signbit(value))
            *end++ = '-';
        end = std::to_chars(end, text + sizeof text, units / kPowersOfTen[decimals]).ptr;
        if (decimals > 0) {
            *end++ = '.';
            std::uint64_t fraction = units % kPowersOfTen[decimals];
            for (int i = decimals - 1; i >= 0; --i) {
                end[i] = static_cast<char>('0' + fraction % 10);
                fraction /= 10;
            }
            end += decimals;
        }
    } else {
        end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
    }
    return padTo(out, text, static_cast<std::size_t>(end - text), width);
}
