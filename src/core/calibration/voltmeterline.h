#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>

// The voltmeter's line: 13 characters, then a line feed or a carriage return. 14 characters without
// a terminator also end a line, and every line that is not exactly 13 characters long is dropped, so
// after any damage the next good line is read again. The 6th character is where the voltmeter puts
// its decimal point; whatever it sent there is read as the decimal separator.
class CVoltmeterLine final {
public:
    static constexpr int kLineLength = 13;

    // Takes one byte; returns the reading when the byte ended an accepted line that holds a number.
    // A line of 13 characters that is not a number is dropped like a line of the wrong length.
    std::optional<double> feed(char byte);

    // Forgets a partly received line (the port was closed or reopened).
    void reset() { m_position = 0; }

    // Lines ended so far and lines among them that gave no reading (wrong length or not a number).
    std::size_t lines() const { return m_lines; }
    std::size_t dropped() const { return m_dropped; }

private:
    std::array<char, 20> m_buffer{};
    int m_position = 0;
    std::size_t m_lines = 0;
    std::size_t m_dropped = 0;
};

// The number in 13 characters with the 6th one taken as the decimal separator: optional blanks,
// an optional sign, digits with at most one separator, an optional exponent, optional blanks.
// Anything else, and a value that does not fit a double, gives no reading.
std::optional<double> ConvertVoltmeterLine(std::span<const char, CVoltmeterLine::kLineLength> line);
