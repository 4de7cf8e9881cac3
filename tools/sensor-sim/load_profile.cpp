/*
 * Carries a leader's load to a follower through a small text file and works out the follower's
 * options from it. The leader's profile is formatted, written and renamed into place; the follower
 * waits for the file, reads a limited amount and parses it strictly before scaling the values. The
 * formatter and the parser each hold their own list of keys, so a change to the format must be
 * made in both. Failures come back as false or an empty optional, with the reason in `error`.
 */
#include "load_profile.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace sim {
namespace {

constexpr std::string_view kMagic = "momentrix-sensor-sim load 1";
constexpr std::size_t kMaxSize = 4096; // a profile is a few lines; anything longer is no profile

const char* waveformName(Waveform w) {
    switch (w) {
    case Waveform::Constant:
        return "constant";
    case Waveform::Sine:
        return "sine";
    case Waveform::Square:
        return "square";
    case Waveform::Ramp:
        return "ramp";
    }
    return "constant";
}

// The names must match those of waveformName, or a profile written here would be refused when read
// back.
std::optional<Waveform> waveformOf(std::string_view name) {
    if (name == "constant")
        return Waveform::Constant;
    if (name == "sine")
        return Waveform::Sine;
    if (name == "square")
        return Waveform::Square;
    if (name == "ramp")
        return Waveform::Ramp;
    return std::nullopt;
}

// The copy supplies the terminating null that strtod needs and a string_view lacks. The text must
// be used up to its end, so "1.5x" fails, and "1e999" fails because it overflows to infinity.
// `out` is written even on failure.
bool toDouble(std::string_view text, double& out) {
    const std::string copy(text);
    char* end = nullptr;
    out = std::strtod(copy.c_str(), &end);
    return !copy.empty() && end == copy.c_str() + copy.size() && std::isfinite(out);
}

bool toLong(std::string_view text, long long& out) {
    const std::string copy(text);
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it, so an old error would otherwise make a
    // good number fail.
    errno = 0;
    out = std::strtoll(copy.c_str(), &end, 10);
    return !copy.empty() && end == copy.c_str() + copy.size() && errno == 0;
}

} // namespace

std::string FormatLoadProfile(const SLoadProfile& p) {
    char text[512];
    // 17 significant digits bring a double back unchanged, so both simulators compute from the
    // same numbers.
    std::snprintf(
        text, sizeof text,
        "%s\nwaveform=%s\namplitude=%.17g\noffset=%.17g\nfrequency=%.17g\nrpm=%.17g\nstart_ns=%lld\n",
        kMagic.data(), waveformName(p.waveform), p.amplitude, p.offset, p.frequency, p.rpm, p.startNs);
    return text;
}

std::optional<SLoadProfile> ParseLoadProfile(std::string_view text, std::string& error) {
    if (text.size() > kMaxSize) {
        error = "load profile too long";
        return std::nullopt;
    }
    SLoadProfile p;
    // The keys index both arrays below, so their order must match the names: kOffset is 2 and
    // names[2] is "offset".
    enum Key { kWaveform, kAmplitude, kOffset, kFrequency, kRpm, kStart, kKeys };
    const char* names[kKeys] = {"waveform", "amplitude", "offset", "frequency", "rpm", "start_ns"};
    bool seen[kKeys] = {};
    bool first = true;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline is still handled: find gives npos, the line takes all that
        // is left and the text becomes empty, which ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (first) {
            first = false;
            if (line != kMagic) {
                error = "not a load profile (first line is not \"" + std::string(kMagic) + "\")";
                return std::nullopt;
            }
            continue;
        }
        if (line.empty())
            continue;
        const std::size_t equals = line.find('=');
        const std::string_view key = line.substr(0, equals);
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view() : line.substr(equals + 1);
        int k = 0;
        while (k < kKeys && key != names[k])
            ++k;
        // Without an equals sign the key is the whole line, so a bare "rpm" would match a name;
        // the first test refuses it.
        if (equals == std::string_view::npos || k == kKeys) {
            error = "unknown line in load profile: " + std::string(line.substr(0, 60));
            return std::nullopt;
        }
        if (seen[k]) {
            error = "load profile names " + std::string(key) + " twice";
            return std::nullopt;
        }
        seen[k] = true;
        bool ok = true;
        switch (k) {
        case kWaveform:
            if (const auto w = waveformOf(value))
                p.waveform = *w;
            else
                ok = false;
            break;
        case kAmplitude:
            ok = toDouble(value, p.amplitude);
            break;
        case kOffset:
            ok = toDouble(value, p.offset);
            break;
        case kFrequency:
            // A negative frequency or speed is refused here, while amplitude and offset may have
            // either sign.
            ok = toDouble(value, p.frequency) && p.frequency >= 0;
            break;
        case kRpm:
            ok = toDouble(value, p.rpm) && p.rpm >= 0;
            break;
        case kStart:
            ok = toLong(value, p.startNs);
            break;
        }
        if (!ok) {
            error = "bad value in load profile: " + std::string(line.substr(0, 60));
            return std::nullopt;
        }
    }
    // Still set only if the loop never ran, that is, for a text of no characters.
    if (first) {
        error = "empty load profile";
        return std::nullopt;
    }
    for (int k = 0; k < kKeys; ++k) {
        if (!seen[k]) {
            error = std::string("load profile lacks ") + names[k];
            return std::nullopt;
        }
    }
    return p;
}

bool WriteLoadProfile(const std::string& path, const SLoadProfile& profile, std::string& error) {
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << FormatLoadProfile(profile);
        // Flushed before the test so that a failed write shows up here. The enclosing block then
        // closes the file before it is renamed.
        out.flush();
        if (!out) {
            error = "cannot write " + temporary;
            ::unlink(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + temporary + " to " + path;
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::optional<SLoadProfile> ReadLoadProfile(const std::string& path, double waitSeconds, std::string& error) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double>(waitSeconds);
    for (;;) {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            // One byte more than the limit is requested, so an oversized file arrives as 4097
            // bytes and the parser refuses it instead of seeing a cut-off text.
            std::string text(kMaxSize + 1, '\0');
            in.read(text.data(), static_cast<std::streamsize>(text.size()));
            text.resize(static_cast<std::size_t>(in.gcount()));
            // A file that opens is parsed once and a mistake in it is final; the wait is just for
            // the file to appear. This relies on the writer's rename.
            return ParseLoadProfile(text, error);
        }
        // Tested after the attempt to open, so a wait of 0 still tries once.
        if (Clock::now() >= deadline) {
            error = "no load profile at " + path;
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// With ratio 2 and efficiency 0.9, a leader's amplitude of 1000 at 3000 rpm becomes 1800 at 1500
// rpm: the product falls from 3,000,000 to 2,700,000, which is 0.9 of it. The ratio must not be 0,
// as the speed is divided by it. Options not set here, such as the device and the link, stay the
// follower's own.
Options FollowerOptions(const Options& own, const SLoadProfile& leader, double timeShift) {
    Options o = own;
    const double torqueFactor = own.ratio * own.efficiency;
    o.waveform = leader.waveform;
    o.amplitude = leader.amplitude * torqueFactor;
    o.offset = leader.offset * torqueFactor;
    o.frequency = leader.frequency;
    o.rpm = leader.rpm / own.ratio;
    o.timeShift = timeShift;
    return o;
}

} // namespace sim
