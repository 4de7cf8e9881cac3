#pragma once

#include <cstddef>
#include <cmath>
#include <cstdint>
#include <cstring>

// printf's "%<width>.<decimals>f" of a 32-bit real, as the C locale writes it (a point, "-0.0" for a
// negative value that rounds to zero, "nan"/"inf" with their sign, right-aligned, wider when the
// number needs it), without touching any locale state and several times faster than printf.
// `decimals` is 0 to 9. Writes at `out` and returns the end; the caller keeps
// kFixedFormatMaxChars + width bytes free.
constexpr std::size_t kFixedFormatMaxChars = 64;

char* FormatFixed(char* out, float value, int width, int decimals);

// `value` (0 <= value < 2^52) rounded to a whole number, ties to even, without a branch: adding 2^52
// leaves no bits below the units, so the addition rounds as the processor rounds (to nearest, ties
// to even: the default mode, which printf's digits follow too), and the subtraction is exact. The
// compiler keeps both steps, as it must without -ffast-math.
inline double RoundToEven(double value) {
    constexpr double kTwoTo52 = 4503599627370496.0;
    return (value + kTwoTo52) - kTwoTo52;
}

namespace FixedFormatDetail {
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
constexpr std::uint64_t PowerOfTen(int n) {
    return n <= 0 ? 1 : 10 * PowerOfTen(n - 1);
}
} // namespace FixedFormatDetail

// FormatFixed(out, value, Width, Decimals) for a field known when compiling, as a table's columns
// are: a number that fits the field is written right to left straight into it, two digits at a
// time, over a field of spaces (a number wider than the field widens it); a huge one, NaN or an
// infinity goes through FormatFixed. The same bytes either way.
template <int Width, int Decimals>
inline char* FormatFixedField(char* out, float value) {
    static_assert(Decimals >= 0 && Decimals <= 9 && Width >= Decimals + 3 && Width <= 16);
    using namespace FixedFormatDetail;
    constexpr auto kScale = static_cast<double>(PowerOfTen(Decimals));
    const double scaled = std::fabs(static_cast<double>(value)) * kScale;
    const bool negative = std::signbit(value);
    // Below 4e9 the units fit 32 bits.
    if (!(scaled < 4.0e9))
        return FormatFixed(out, value, Width, Decimals);
    auto units = static_cast<std::uint32_t>(RoundToEven(scaled));
    std::uint32_t whole = units / static_cast<std::uint32_t>(PowerOfTen(Decimals));
    // The whole part may have the field less the point, the decimals and a sign; a longer one
    // widens the field by its extra digits, as printf does, and then fills it exactly.
    constexpr int kWholeDigits = Width - (Decimals > 0 ? Decimals + 1 : 0);
    const std::uint64_t fits = PowerOfTen(kWholeDigits - (negative ? 1 : 0));
    int extra = 0;
    for (std::uint64_t limit = fits; whole >= limit; limit *= 10)
        ++extra;
    std::memcpy(out, "                ", Width);
    char* p = out + Width + extra;
    if constexpr (Decimals > 0) {
        std::uint32_t fraction = units - whole * static_cast<std::uint32_t>(PowerOfTen(Decimals));
        int left = Decimals;
        for (; left >= 2; left -= 2) {
            p -= 2;
            std::memcpy(p, kDigitPairs + 2 * (fraction % 100), 2);
            fraction /= 100;
        }
        if (left == 1)
            *--p = static_cast<char>('0' + fraction);
        *--p = '.';
    }
    while (whole >= 100) {
        p -= 2;
        std::memcpy(p, kDigitPairs + 2 * (whole % 100), 2);
        whole /= 100;
    }
    if (whole >= 10) {
        p -= 2;
        std::memcpy(p, kDigitPairs + 2 * whole, 2);
    } else {
        *--p = static_cast<char>('0' + whole);
    }
    if (negative)
        *--p = '-';
    return out + Width + extra;
}
