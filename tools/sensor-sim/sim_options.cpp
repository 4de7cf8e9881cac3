/*
 * Turns the simulator's command line into an Options value. ParseOptions walks the arguments once:
 * flags stand alone, and other names take the next argument as their value, which is converted and
 * checked before the loop goes on. Text, whole-number and waveform options have their own
 * branches, while the real-valued ones share a table of names, fields and ranges. The first
 * mistake ends parsing with a message and no options, so a field filled from a bad value never
 * reaches the caller. A repeated option replaces the earlier value.
 */
#include "sim_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace sim {
namespace {

// The whole text must be a number: "1.5x" stops at the x and fails, and an empty text fails
// because nothing was consumed. strtod also takes "nan" and "inf", so the range check in the table
// has to turn those away.
bool ToDouble(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && *end == 0;
}

// strtoull accepts a minus sign and wraps the result, so "-1" would become the largest 64-bit
// number; the test of the first character refuses it.
bool ToUnsigned(const char* text, std::uint64_t& out) {
    char* end = nullptr;
    out = std::strtoull(text, &end, 10);
    return end != text && *end == 0 && text[0] != '-';
}

} // namespace

// The defaults quoted in this text are typed by hand and repeat the initialisers in Options, so a
// change to one needs the same change in the other.
void PrintUsage() {
    std::fputs(
        "usage: momentrix-sensor-sim [options]\n"
        "Simulated torque sensor. Without --device it creates a pseudo-terminal and prints its path first.\n"
        "  --device PATH          use an existing serial device instead\n"
        "  --link PATH            also create a symlink PATH to the pseudo-terminal\n"
        "  --id N                 sensor ID (default 12345)\n"
        "  --waveform W           torque: constant, sine, square, ramp (default constant)\n"
        "  --amplitude A          amplitude in raw counts (default 1000)\n"
        "  --offset O             offset in raw counts (default 0)\n"
        "  --frequency F          waveform frequency in Hz (default 1)\n"
        "  --rpm R                rotation speed (default 1500)\n"
        "  --teeth N              pulses per revolution (default 1)\n"
        "  --temperature C|none   sensor temperature in degrees C (default 25)\n"
        "  --noise N              torque noise, standard deviation in raw counts (default 0)\n"
        "  --corrupt-rate P       probability that a byte sent is corrupted (default 0)\n"
        "  --drop-rate P          probability that a sample frame is not sent (default 0)\n"
        "  --drop-when-full       drop what a full line cannot take (default: wait for room)\n"
        "  --pause N              fall silent for N seconds ...\n"
        "  --pause-at T           ... starting T seconds after the first sample sent (default 5)\n"
        "  --disconnect-after N   go away N seconds after the first sample sent\n"
        "  --id-delay S           report the ID only S seconds after the start\n"
        "  --reboot-at T          restart the sensor T seconds after the first sample sent (quiet,\n"
        "                         default gate)\n"
        "  --gate-ms N            initial speed gate time (default 2000)\n"
        "  --seed N               random seed (default 1)\n"
        "  --publish PATH         write this sensor's load (waveform, speed, time base) to PATH for a\n"
        "                         follower\n"
        "  --follow PATH          follow the load a leader published at PATH: the leader's waveform\n"
        "                         with torque x ratio x efficiency and speed / ratio, on its time base\n"
        "                         (--waveform, --amplitude, --offset, --frequency, --rpm are ignored)\n"
        "  --ratio I              follower: input speed / output speed (default 1)\n"
        "  --efficiency E         follower: output power / input power, 0 < E <= 1 (default 1)\n"
        "  --follow-wait S        follower: seconds to wait for the profile (default 10)\n"
        "  --quiet                no log on stderr\n",
        stderr);
}

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        // The options without a value must be handled before the check for a following argument,
        // or they would fail at the end of the line.
        if (name == "--quiet") {
            o.quiet = true;
            continue;
        }
        if (name == "--drop-when-full") {
            o.dropWhenFull = true;
            continue;
        }
        // Ends the process at once, so arguments after it are not looked at.
        if (name == "--help" || name == "-h") {
            PrintUsage();
            std::exit(0);
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "momentrix-sensor-sim: %s needs a value\n", argv[i]);
            PrintUsage();
            return std::nullopt;
        }
        // From here i points at the value, which is why the messages below take the option's name
        // from argv[i - 1]. The value is taken as it comes, even when it looks like an option:
        // "--rpm --quiet" fails as a bad number.
        const char* value = argv[++i];
        double real = 0;
        std::uint64_t whole = 0;
        bool ok = true;
        if (name == "--device") {
            o.device = value;
        } else if (name == "--link") {
            o.link = value;
        } else if (name == "--publish") {
            o.publish = value;
        } else if (name == "--follow") {
            o.follow = value;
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
        } else if (name == "--temperature") {
            // "none" empties the optional, which the sensor model reports as having no
            // temperature. Otherwise the assignment inside the condition records whether the
            // conversion worked, and the default stays in place if it did not.
            if (std::strcmp(value, "none") == 0)
                o.temperature.reset();
            else if ((ok = ToDouble(value, real)))
                o.temperature = real;
        } else if (name == "--id") {
            // 0 is refused because the sensor model sends 0 while the ID is not yet known. The
            // conversion comes first in the chain, so the bounds are tested only on a number that
            // was read.
            ok = ToUnsigned(value, whole) && whole > 0 && whole <= 0x7FFFFFFF;
            o.id = static_cast<std::uint32_t>(whole);
        } else if (name == "--teeth") {
            // The status frame carries the tooth count in 16 bits, hence the limit of 65535.
            ok = ToUnsigned(value, whole) && whole > 0 && whole <= 65535;
            o.teeth = static_cast<int>(whole);
        } else if (name == "--gate-ms") {
            // The same range the sensor model accepts in a SetGate command; the two should stay
            // equal, or a gate could be set by one way and refused by the other.
            ok = ToUnsigned(value, whole) && whole >= 10 && whole <= 600000;
            o.gateMs = static_cast<std::uint32_t>(whole);
        } else if (name == "--seed") {
            ok = ToUnsigned(value, whole);
            o.seed = whole;
        } else {
            struct Real {
                const char* name;
                double* field;
                double min, max;
            };
            // Large enough for practical values, yet finite, so an infinity falls outside the
            // range.
            const double any = 1e300;
            // A new real-valued option needs a row here, a field in Options and a line in the
            // usage text. Both limits are inclusive. The lower limit of 1e-6 keeps the ratio and
            // the efficiency above zero, and the ratio is a divisor for the follower's speed.
            const Real reals[] = {
                {"--amplitude", &o.amplitude, -any, any},
                {"--offset", &o.offset, -any, any},
                {"--frequency", &o.frequency, 0, any},
                {"--rpm", &o.rpm, 0, any},
                {"--noise", &o.noise, 0, any},
                {"--corrupt-rate", &o.corruptRate, 0, 1},
                {"--drop-rate", &o.dropRate, 0, 1},
                {"--pause", &o.pauseSeconds, 0, any},
                {"--pause-at", &o.pauseAt, 0, any},
                {"--disconnect-after", &o.disconnectAfter, 0, any},
                {"--id-delay", &o.idDelay, 0, any},
                {"--reboot-at", &o.rebootAt, 0, any},
                {"--ratio", &o.ratio, 1e-6, 1e6},
                {"--efficiency", &o.efficiency, 1e-6, 1},
                {"--follow-wait", &o.followWait, 0, 3600},
            };
            const Real* option = nullptr;
            for (const Real& r : reals)
                if (name == r.name)
                    option = &r;
            // Names that matched no branch above end up here, so this is where a misspelt option
            // is noticed. One that stands last on the line is reported earlier, as needing a
            // value.
            if (!option) {
                std::fprintf(stderr, "momentrix-sensor-sim: unknown option %s\n", argv[i - 1]);
                PrintUsage();
                return std::nullopt;
            }
            // NaN fails both comparisons and so is refused. The field is written even when the
            // check fails, which does not matter because the options are then dropped.
            ok = ToDouble(value, real) && real >= option->min && real <= option->max;
            *option->field = real;
        }
        if (!ok) {
            std::fprintf(stderr, "momentrix-sensor-sim: bad value for %s: %s\n", argv[i - 1], value);
            return std::nullopt;
        }
    }
    // Checked after the loop because the two options may come in either order. Both paths are
    // empty by default, so equality alone is no mistake. With one shared file, a simulator would
    // take its own published load for the leader's.
    if (!o.follow.empty() && !o.publish.empty() && o.follow == o.publish) {
        std::fprintf(stderr, "momentrix-sensor-sim: --publish and --follow name the same file\n");
        return std::nullopt;
    }
    return o;
}

} // namespace sim
