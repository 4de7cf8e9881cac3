/*
 * Builds one simulated line from the options, line number and time. LineAt samples the waveform,
 * formats the value, then applies the faults due. No state is kept between calls.
 */
#include "readings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace vsim {

double ValueAt(const Options& o, double t) {
    const double phase = o.frequency * t;
    switch (o.waveform) {
    case Waveform::Constant:
        return o.value;
    case Waveform::Sine:
        return o.value + o.amplitude * std::sin(2 * std::numbers::pi * phase);
    case Waveform::Square:
        return o.value + (phase - std::floor(phase) < 0.5 ? o.amplitude : -o.amplitude);
    case Waveform::Ramp:
        // Climbs from -amplitude towards +amplitude each period; phase 2.25 gives value - 0.5 *
        // amplitude.
        return o.value + o.amplitude * (2 * (phase - std::floor(phase)) - 1);
    }
    return o.value;
}

std::string ReadingText(double value, char point) {
    // A fifth integer digit would push the point off index 5; 1.0 gives +0001.0000000.
    value = std::clamp(value, -9999.9999999, 9999.9999999);
    char text[32];
    std::snprintf(text, sizeof text, "%+013.7f", value);
    std::string line(text);
    line.resize(13, '0');
    line[5] = point;
    return line;
}

std::string LineAt(const Options& o, long n, double t) {
    const std::string ending = o.crlf ? "\r\n" : "\r";
    // Fixed text gets no ending and no faults.
    if (!o.text.empty())
        return o.text;
    const auto every = [n](int k) { return k > 0 && n % k == 0; };
    std::string line = ReadingText(ValueAt(o, t), o.point);
    std::string prefix;
    if (every(o.garbageEvery))
        prefix = std::string("\x01\xff#@", 4);
    if (every(o.shortEvery))
        line.erase(0, 1);
    else if (every(o.longEvery))
        line += '0';
    else if (every(o.notNumberEvery))
        line = "OVERLOAD     ";
    return prefix + line + ending;
}

} // namespace vsim
