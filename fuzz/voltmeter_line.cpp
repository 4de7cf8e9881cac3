// Any bytes on the voltmeter's line: the line reader never overruns its buffer, every reading it
// gives is finite and comes from a line of exactly 13 characters.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/calibration/voltmeterline.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CVoltmeterLine line;
    int sinceEnd = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const char byte = static_cast<char>(data[i]);
        const std::size_t before = line.lines();
        const auto value = line.feed(byte);
        const bool ended = line.lines() != before;
        if (value && (!ended || sinceEnd != CVoltmeterLine::kLineLength || !std::isfinite(*value)))
            std::abort();
        if (ended && byte != '\n' && byte != '\r' && sinceEnd != 13) // 14 characters end a line
            std::abort();
        sinceEnd = ended ? 0 : sinceEnd + 1;
    }
    return 0;
}
