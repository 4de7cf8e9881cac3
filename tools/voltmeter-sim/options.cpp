/*
 * Reads the voltmeter simulator's command line into an Options value. One pass over the arguments
 * takes flags alone and other options with the argument after them, converts each value with a
 * small strict helper and stops at the first mistake. Every mistake prints a message and the usage
 * text and returns nothing, so half-filled options do not get out. Real-valued options go through
 * a table of ranges, which also protects the timing calculations of the main loop.
 */
#include "options.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace vsim {
namespace {

// Goes to stderr because stdout carries the line's path, which a program starting the simulator
// can read from there.
void PrintUsage() {
    std::fputs(
        "usage: momentrix-voltmeter-sim [options]\n"
        "Simulated voltmeter for the calibration window: sends readings of 13 characters "
        "(\"+0001.2345678\")\n"
        "followed by CR. Without --device it creates a pseudo-terminal and prints its path first.\n"
        "  --device PATH        use an existing serial device instead\n"
        "  --link PATH          also create a symlink PATH to the pseudo-terminal\n"
        "  --value V            reading in volts, the waveform's mean (default 1)\n"
        "  --waveform W         constant, sine, square, ramp (default constant)\n"
        "  --amplitude A        waveform amplitude (default 0.5)\n"
        "  --frequency F        waveform frequency in Hz (default 0.2)\n"
        "  --rate R             lines per second (default 10)\n"
        "  --crlf               end lines with CR LF\n"
        "  --point C            character at position 6 instead of '.'\n"
        "  --short-every N      every Nth line has 12 characters\n"
        "  --long-every N       every Nth line has 14 characters\n"
        "  --garbage-every N    garbage bytes before every Nth line\n"
        "  --not-number-every N every Nth line is 13 characters that are no number\n"
        "  --text T             send T (escapes \\r \\n \\t \\\\ \\xHH) at each tick instead of a reading\n"
        "  --pause-at T         fall silent T seconds after the start ...\n"
        "  --pause-for D        ... for D seconds\n"
        "  --away-at T          close the line (and remove --link) T seconds after the start ...\n"
        "  --away-for D         ... and open a new one (same --link) D seconds later; without it, stay\n"
        "                       away until told to end\n"
        "  --drop-when-full     drop what a full line cannot take (default: wait for room)\n"
        "  --quiet              no log on stderr\n",
        stderr);
}

// Succeeds only if the text is one number to its end: "10Hz" fails at the H, and an empty text
// fails because nothing was read. A "nan" passes here and is stopped by the range comparison in
// ParseOptions.
bool ToDouble(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && *end == 0;
}

// The limits are tested on the long, before narrowing can hide a large number. strtol returns its
// extreme value on overflow, which is then out of range as well. 0 is accepted.
bool ToCount(const char* text, int& out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    out = static_cast<int>(value);
    return end != text && *end == 0 && value >= 0 && value <= 1000000;
}

// Decodes backslash escapes, so that control characters can be given on a command line: the six
// characters A\x0DB become three bytes. On failure out holds the part decoded so far, and the
// caller must not use it.
bool Unescape(std::string_view in, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out.push_back(in[i]);
            continue;
        }
        // Steps from the backslash to the letter after it; a backslash that ends the text has none
        // and is an error.
        if (++i >= in.size())
            return false;
        switch (in[i]) {
        case 'r':
            out.push_back('\r');
            break;
        case 'n':
            out.push_back('\n');
            break;
        case 't':
            out.push_back('\t');
            break;
        case '\\':
            out.push_back('\\');
            break;
        case 'x': {
            // i stands on the x, and both digits must exist. In \x41 the x is at 1 and the size is
            // 4, so 3 is still inside; \x4 has size 3 and fails.
            if (i + 2 >= in.size())
                return false;
            const std::string hex(in.substr(i + 1, 2));
            char* end = nullptr;
            const long byte = std::strtol(hex.c_str(), &end, 16);
            // The conversion stops at the first character that is no hex digit, so \x4G is
            // refused.
            if (*end != 0)
                return false;
            out.push_back(static_cast<char>(byte));
            // Moves to the second digit; the loop's own increment then goes past it.
            i += 2;
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

} // namespace

// An option given twice keeps the later value. --help ends the process from inside the loop,
// before later arguments are checked.
std::optional<Options> ParseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        // Options without a value are dealt with before the test for a following argument, so that
        // they may stand last.
        if (name == "--drop-when-full") {
            o.dropWhenFull = true;
            continue;
        }
        if (name == "--quiet") {
            o.quiet = true;
            continue;
        }
        if (name == "--crlf") {
            o.crlf = true;
            continue;
        }
        if (name == "--help" || name == "-h") {
            PrintUsage();
            std::exit(0);
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "momentrix-voltmeter-sim: %s needs a value\n", argv[i]);
            PrintUsage();
            return std::nullopt;
        }
        // i now points at the value, so the option's name is argv[i - 1] in the messages below.
        const char* value = argv[++i];
        bool ok = true;
        if (name == "--device") {
            o.device = value;
        } else if (name == "--link") {
            o.link = value;
        } else if (name == "--waveform") {
            const std::string_view w = value;
            if (w == "constant")
                o.waveform = Waveform::Constant;
            else if (w == "sine")
                o.waveform = Waveform::Sine;
            else if (w == "square")
                o.waveform = Waveform::Square;
            else if (w == "ramp")
                o.waveform = Waveform::Ramp;
            else
                ok = false;
        } else if (name == "--point") {
            // An empty value puts its terminating zero into o.point, but ok is false then and the
            // options are dropped.
            ok = std::string_view(value).size() == 1;
            o.point = value[0];
        } else if (name == "--text") {
            // A text that is valid but empty is refused too.
            ok = Unescape(value, o.text) && !o.text.empty();
        } else if (name == "--short-every") {
            ok = ToCount(value, o.shortEvery);
        } else if (name == "--long-every") {
            ok = ToCount(value, o.longEvery);
        } else if (name == "--garbage-every") {
            ok = ToCount(value, o.garbageEvery);
        } else if (name == "--not-number-every") {
            ok = ToCount(value, o.notNumberEvery);
        } else {
            struct Real {
                const char* name;
                double* field;
                double min, max;
            };
            // Both limits are inclusive. The main loop divides 1 by the rate to get its period, so
            // 0.1 to 1000 lines per second means a period of 10 s down to 1 ms and never a
            // division by zero. It also takes a negative away time as staying away for good, which
            // the lower limit of 0 keeps out of reach of a given value; --away-for 0 reopens the
            // line in the same pass.
            const Real reals[] = {
                {"--value", &o.value, -9999, 9999},     {"--amplitude", &o.amplitude, 0, 9999},
                {"--frequency", &o.frequency, 0, 1000}, {"--rate", &o.rate, 0.1, 1000},
                {"--pause-at", &o.pauseAt, 0, 1e9},     {"--pause-for", &o.pauseFor, 0, 1e9},
                {"--away-at", &o.awayAt, 0, 1e9},       {"--away-for", &o.awayFor, 0, 1e9},
            };
            const Real* match = nullptr;
            for (const Real& r : reals)
                if (name == r.name)
                    match = &r;
            // Reached by any name that no branch above knows, so a new option must be added to a
            // branch or to the table.
            if (!match) {
                std::fprintf(stderr, "momentrix-voltmeter-sim: unknown option %s\n", argv[i - 1]);
                PrintUsage();
                return std::nullopt;
            }
            double real = 0;
            // A NaN makes both comparisons false and is refused. The field is assigned in either
            // case, since a failed check discards the options just below.
            ok = ToDouble(value, real) && real >= match->min && real <= match->max;
            *match->field = real;
        }
        if (!ok) {
            std::fprintf(stderr, "momentrix-voltmeter-sim: bad value for %s: %s\n", argv[i - 1], value);
            PrintUsage();
            return std::nullopt;
        }
    }
    return o;
}

} // namespace vsim
