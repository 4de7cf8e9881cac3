#pragma once

#include <cstddef>

// printf's "%<width>.<decimals>f" of a 32-bit real, as the C locale writes it (a point, "-0.0" for a
// negative value that rounds to zero, "nan"/"inf" with their sign, right-aligned, wider when the
// number needs it), without touching any locale state and several times faster than printf.
// `decimals` is 0 to 9. Writes at `out` and returns the end; the caller keeps
// kFixedFormatMaxChars + width bytes free.
constexpr std::size_t kFixedFormatMaxChars = 64;

char* FormatFixed(char* out, float value, int width, int decimals);
