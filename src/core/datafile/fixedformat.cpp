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

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Exactly `count` digits of `value` (leading zeros included) ending at `end`, two at a time.
inline void writeDigits(char* end, std::uint32_t value, int count) {
    for (; count >= 2; count -= 2) {
        end -= 2;
        std::memcpy(end, kDigitPairs + 2 * (value % 100), 2);
        value /= 100;
    }
    if (count == 1)
        end[-1] = static_cast<char>('0' + value % 10);
}

inline int digitCount(std::uint32_t value) {
    int count = 1;
    for (std::uint64_t limit = 10; count < 10 && value >= limit; limit *= 10)
        ++count;
    return count;
}

// The number of decimals is a template argument so every division below is by a constant.
template <int Decimals>
char* formatFixed(char* out, float value, int width) {
    constexpr std::uint64_t kScale = kPowersOfTen[Decimals];
    // A float has 24 significant bits and 10^9 needs 21 more, so the product is exact in a double:
    // rounding it to an integer, ties to even, is exactly what printf does with the binary value in
    // the default rounding mode.
    const double scaled = std::fabs(static_cast<double>(value)) * static_cast<double>(kScale);
    if (scaled < 4.0e9) {
        // The everyday case: the units fit 32 bits, and the digits go straight into the field,
        // whole part and decimals apart, two digits at a time.
        const auto units = static_cast<std::uint32_t>(RoundToEven(scaled));
        const std::uint32_t whole = units / static_cast<std::uint32_t>(kScale);
        const std::uint32_t fraction = units % static_cast<std::uint32_t>(kScale);
        const bool negative = std::signbit(value);
        const int wholeDigits = digitCount(whole);
        const int length = (negative ? 1 : 0) + wholeDigits + (Decimals > 0 ? Decimals + 1 : 0);
        if (width > length) {
            std::memset(out, ' ', static_cast<std::size_t>(width - length));
            out += width - length;
        }
        if (negative)
            *out++ = '-';
        writeDigits(out + wholeDigits, whole, wholeDigits);
        out += wholeDigits;
        if constexpr (Decimals > 0) {
            *out++ = '.';
            writeDigits(out + Decimals, fraction, Decimals);
            out += Decimals;
        }
        return out;
    }
    // Huge values, NaN and infinities take the slow exact path.
    if (!(scaled < kFastLimit)) {
        char text[kFixedFormatMaxChars];
        const char* end =
            std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, Decimals).ptr;
        return padTo(out, text, static_cast<std::size_t>(end - text), width);
    }
    auto units = static_cast<std::uint64_t>(scaled);
    const double rest = scaled - static_cast<double>(units); // exact
    if (rest > 0.5 || (rest == 0.5 && (units & 1) != 0))
        ++units;
    // Digits from the right: the decimals, the point, the whole part, the sign.
    char text[32];
    char* p = text + sizeof text;
    for (int i = 0; i < Decimals; ++i) {
        *--p = static_cast<char>('0' + units % 10);
        units /= 10;
    }
    if constexpr (Decimals > 0)
        *--p = '.';
    do {
        *--p = static_cast<char>('0' + units % 10);
        units /= 10;
    } while (units != 0);
    if (std::signbit(value))
        *--p = '-';
    return padTo(out, p, static_cast<std::size_t>(text + sizeof text - p), width);
}

} // namespace

char* FormatFixed(char* out, float value, int width, int decimals) {
    switch (decimals) {
    case 0:
        return formatFixed<0>(out, value, width);
    case 1:
        return formatFixed<1>(out, value, width);
    case 2:
        return formatFixed<2>(out, value, width);
    case 3:
        return formatFixed<3>(out, value, width);
    case 4:
        return formatFixed<4>(out, value, width);
    case 5:
        return formatFixed<5>(out, value, width);
    case 6:
        return formatFixed<6>(out, value, width);
    case 7:
        return formatFixed<7>(out, value, width);
    case 8:
        return formatFixed<8>(out, value, width);
    default:
        return formatFixed<9>(out, value, width);
    }
}
