/*
 * Cuts a voltmeter's byte stream into lines and converts each line of the expected length to a
 * number. CVoltmeterLine::feed takes one byte at a time and returns a value only on the byte that
 * completes a readable line. Conversion checks the text's form first and then leaves the number
 * itself to from_chars.
 */
#include "core/calibration/voltmeterline.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace {

constexpr int kDecimalPosition = 5;
// 14 characters without a terminator end a line as well, so a voltmeter that never sends one is
// still read in pieces, and a runaway line never grows.
constexpr int kLongestLine = 14;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

std::optional<double> ConvertVoltmeterLine(std::span<const char, CVoltmeterLine::kLineLength> line) {
    std::string text(line.begin(), line.end());
    // Whatever stands at index 5 becomes the point, so a line starting "+1234,5" reads as 1234.5.
    text[kDecimalPosition] = '.';

    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;
    const std::size_t begin = i;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    // Digits on both sides of the point share one count: "5." and ".5" pass, a lone point does
    // not.
    std::size_t digits = 0;
    while (i < n && isDigit(text[i]))
        ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && isDigit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            ++i;
        std::size_t exponentDigits = 0;
        while (i < n && isDigit(text[i]))
            ++i, ++exponentDigits;
        if (exponentDigits == 0)
            return std::nullopt;
    }
    const std::size_t end = i;
    while (i < n && isBlank(text[i]))
        ++i;
    if (i != n)
        return std::nullopt;

    // from_chars takes no leading '+' and reads the point whatever the process locale is.
    std::size_t first = begin;
    if (text[first] == '+')
        ++first;
    double value = 0;
    const auto [stop, error] = std::from_chars(text.data() + first, text.data() + end, value);
    // An exponent such as e999 passes the scan above but does not fit a double, so it is refused
    // here.
    if (error != std::errc() || stop != text.data() + end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> CVoltmeterLine::feed(char byte) {
    // The terminator is stored too, but not counted in m_position, which stays below kLongestLine
    // between calls.
    m_buffer[static_cast<std::size_t>(m_position)] = byte;
    if (byte != '\n' && byte != '\r') {
        ++m_position;
        if (m_position < kLongestLine)
            return std::nullopt;
    }
    const int length = m_position;
    // Reset before the length check, so a dropped line leaves nothing behind for the next. After
    // "\r\n" the second byte ends an empty line, which is counted too.
    m_position = 0;
    ++m_lines;
    if (length != kLineLength) {
        ++m_dropped;
        return std::nullopt;
    }
    const auto value = ConvertVoltmeterLine(std::span<const char, kLineLength>(m_buffer.data(), kLineLength));
    if (!value)
        ++m_dropped;
    return value;
}
