#include "core/recording/accountsimple.h"

#include "core/binary.h"
#include "core/recording/rawsamplefile.h"
#include "core/datafile/fixedformat.h"
#include "core/platform/chunkwriter.h"
#include "core/sensors/conversions.h"

#include <QIODevice>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr std::size_t kBlockNameSize = 15;
constexpr std::size_t kPairsPerChunk = 8192;
constexpr std::size_t kRowsPerChunk = 8192;
constexpr std::size_t kMaxRowChars = 2 * kFixedFormatMaxChars + 10 + 10 + 1;
// A window of edges must span more than this to give an averaged period.
constexpr float kMinWindowSeconds = 0.1f;

bool writeAll(QIODevice& out, const char* data, qint64 size) {
    return out.write(data, size) == size;
}

// printf's "%10.<Decimals>f" of a float. The table's numbers almost always fit the ten characters;
// those are written right to left straight into the field, two digits at a time, by the same exact
// rounding as FormatFixed (the float times 10^Decimals is exact in a double; ties go to even). Any
// other number (huge, NaN, infinite) goes through FormatFixed.
template <int Decimals>
char* Field10(char* out, float value) {
    static_assert(Decimals >= 1 && Decimals <= 5);
    constexpr double kScale = Decimals == 1   ? 10.0
                              : Decimals == 2 ? 100.0
                              : Decimals == 3 ? 1e3
                              : Decimals == 4 ? 1e4
                                              : 1e5;
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    const double scaled = std::fabs(static_cast<double>(value)) * kScale;
    // Below 10^8 units the text has at most eight digits, the point and a sign: it fits.
    if (!(scaled < 1e8))
        return FormatFixed(out, value, 10, Decimals);
    auto units = static_cast<std::uint32_t>(RoundToEven(scaled));
    if (units >= 100000000u) // rounded up to nine digits
        return FormatFixed(out, value, 10, Decimals);
    std::memcpy(out, "          ", 10); // the padding, overwritten from the right
    char* p = out + 10;
    int decimals = Decimals;
    for (; decimals >= 2; decimals -= 2) {
        const std::uint32_t pair = units % 100;
        units /= 100;
        p -= 2;
        std::memcpy(p, kPairs + 2 * pair, 2);
    }
    if (decimals == 1) {
        *--p = static_cast<char>('0' + units % 10);
        units /= 10;
    }
    *--p = '.';
    while (units >= 10) {
        const std::uint32_t pair = units % 100;
        units /= 100;
        p -= 2;
        std::memcpy(p, kPairs + 2 * pair, 2);
    }
    // The last (leftmost) digit, or the leading zero of a number below 1; a pair loop that
    // ended on an exact pair leaves nothing.
    if (units != 0 || p[0] == '.')
        *--p = static_cast<char>('0' + units);
    if (std::signbit(value))
        *--p = '-';
    return out + 10;
}

bool writeBlockHead(QIODevice& out, const char* name, std::int32_t count) {
    std::array<char, 4 + kBlockNameSize> head{};
    le::put(std::span<char>(head), 0, count);
    std::memcpy(head.data() + 4, name, std::min(std::strlen(name), kBlockNameSize - 1));
    return writeAll(out, head.data(), static_cast<qint64>(head.size()));
}

} // namespace

CAccountSimple::CAccountSimple(std::span<const SRawSample> samples, float dTime) : m_dTime(dTime) {
    // Built in place, not resized and then overwritten: a 60 s recording is 7.5 MB of records.
    m_samples.reserve(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const SRawSample& raw = samples[i];
        m_samples.push_back({static_cast<float>(i) * dTime, raw.RawTorque, raw.SpeedPulse, raw.Temperature,
                             raw.RawTorque, static_cast<float>(raw.Temperature) * 0.5f, 0.0f});
    }
    if (!m_samples.empty())
        prepareSpeed(samples);
}

void CAccountSimple::prepareSpeed(std::span<const SRawSample> samples) {
    // Rising edges. The previous level starts high, so a pulse already present in the first sample
    // is not an edge: its true start is unknown.
    std::vector<std::size_t> edges;
    std::uint8_t previous = 1;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::uint8_t flag = samples[i].SpeedPulse;
        if (flag == 1 && previous == 0)
            edges.push_back(i);
        previous = flag;
    }
    if (edges.size() < 2)
        return;

    m_pulses.resize(edges.size());
    for (std::size_t k = 0; k < edges.size(); ++k) {
        m_pulses[k].time = static_cast<float>(edges[k]) * m_dTime;
        m_pulses[k].value = k == 0 ? 0.0f : m_pulses[k].time - m_pulses[k - 1].time;
    }

    // SAveraged periods: each edge from the second on starts a window that closes at the first later
    // edge more than 0.1 s away; its point sits in the window's middle. The first edge has no
    // period of its own, so it never starts a window: three edges give at most one average, and speed,
    // interpolated between two averages, needs four at least.
    //
    // The window's end only moves forward as its start does (a later start is no farther from any
    // edge), so it is found by one walk over the edges. Its sum of periods is the float sum of
    // p[i+1] .. p[end] in that order; when t[end] <= 2 t[i], every period and every partial sum is a
    // difference of two times within a factor of two of each other, which a float holds exactly
    // (Sterbenz), so the sum is exactly the span t[end] - t[i]. Only windows starting in about the
    // first 0.1 s of the recording add the periods one by one.
    const std::size_t pulseCount = m_pulses.size();
    m_averaged.reserve(pulseCount);
    std::size_t end = 2;
    for (std::size_t i = 1; i < pulseCount; ++i) {
        end = std::max(end, i + 1);
        const float start = m_pulses[i].time;
        while (end < pulseCount && !(m_pulses[end].time - start > kMinWindowSeconds))
            ++end;
        // No edge far enough from this start: none is from a later one either.
        if (end >= pulseCount)
            break;
        const float span = m_pulses[end].time - start;
        const auto n = static_cast<std::int32_t>(end - i);
        float sum;
        if (static_cast<double>(m_pulses[end].time) <= 2.0 * static_cast<double>(start)) {
            sum = span;
        } else {
            sum = 0;
            for (std::size_t j = i + 1; j <= end; ++j)
                sum += m_pulses[j].value;
        }
        m_averaged.push_back({start + span * 0.5f, sum / static_cast<float>(n)});
    }

    // Linear interpolation onto the samples: 0 up to the first point, the straight line between
    // neighbouring points, 0 after the last one. At most one point is passed per sample.
    float base = 0;
    float value = 0;
    float slope = 0;
    std::size_t next = 0;
    const std::size_t points = m_averaged.size();
    for (SAccountSample& s : m_samples) {
        const float t = s.time;
        if (next < points && t > m_averaged[next].time) {
            base = m_averaged[next].time;
            value = m_averaged[next].value;
            if (next + 1 < points) {
                const float dt = m_averaged[next + 1].time - base;
                // Two points at one time (rounding) would make the slope infinite.
                slope = dt > 0 ? (m_averaged[next + 1].value - value) / dt : 0.0f;
            } else {
                base = 0;
                value = 0;
                slope = 0;
            }
            ++next;
        }
        s.periodSpeed = (t - base) * slope + value;
    }
}

void CAccountSimple::Convert(const SSensorInfo& record, bool negativePower) {
    if (m_converted)
        return; // the fields hold speed and power now, not period and temperature
    const std::int32_t teeth = ToothCountOf(&record);
    // Runs of samples share one period (0 before the first averaged point and after the last, the
    // same value between points of equal periods): its speed is computed once per run.
    float lastPeriod = 0;
    float lastSpeed = 0;
    for (SAccountSample& s : m_samples) {
        s.torque = TorqueFromRaw(record, s.raw, s.temperaturePower);
        const float period = s.periodSpeed;
        if (std::bit_cast<std::uint32_t>(period) != std::bit_cast<std::uint32_t>(lastPeriod)) {
            lastPeriod = period;
            // A record without a tooth count cannot give a speed; 0 rather than a division by zero.
            lastSpeed = teeth > 0 ? SpeedFromPeriod(period) / static_cast<float>(teeth) : 0.0f;
        }
        s.periodSpeed = lastSpeed;
        s.temperaturePower = static_cast<float>(PowerOf(s.periodSpeed, s.torque, negativePower));
    }
    m_converted = true;
}

bool CAccountSimple::WriteSampleTable(QIODevice& out) const {
    static constexpr char kHeading[] = "  Time,sec   Signal\n";
    if (!writeAll(out, kHeading, sizeof kHeading - 1))
        return false;
    const std::size_t rows = m_samples.size();
    const auto format = [&](std::size_t chunk, char* buffer) {
        const std::size_t first = chunk * kRowsPerChunk;
        const std::size_t last = std::min(rows, first + kRowsPerChunk);
        char* p = buffer;
        for (std::size_t i = first; i < last; ++i) {
            p = Field10<5>(p, m_samples[i].time);
            p = Field10<1>(p, m_samples[i].torque);
            *p++ = '\n';
        }
        return static_cast<std::size_t>(p - buffer);
    };
    return WriteChunks(out, (rows + kRowsPerChunk - 1) / kRowsPerChunk,
                       std::min(rows, kRowsPerChunk) * kMaxRowChars, format);
}

bool CAccountSimple::writeBlock(QIODevice& out, const char* name, float SAccountSample::*field) const {
    if (!writeBlockHead(out, name, count()))
        return false;
    std::vector<char> buffer(std::min(m_samples.size(), kPairsPerChunk) * 8);
    for (std::size_t first = 0; first < m_samples.size(); first += kPairsPerChunk) {
        const std::size_t n = std::min(kPairsPerChunk, m_samples.size() - first);
        const std::span<char> view(buffer.data(), n * 8);
        for (std::size_t k = 0; k < n; ++k) {
            const SAccountSample& s = m_samples[first + k];
            le::put(view, 8 * k, s.time);
            le::put(view, 8 * k + 4, s.*field);
        }
        if (!writeAll(out, view.data(), static_cast<qint64>(view.size())))
            return false;
    }
    return true;
}

bool CAccountSimple::WriteTorqueBlock(QIODevice& out) const {
    return writeBlock(out, kTorqueBlockName, &SAccountSample::torque);
}

bool CAccountSimple::WriteSpeedBlock(QIODevice& out) const {
    return writeBlock(out, kSpeedBlockName, &SAccountSample::periodSpeed);
}

bool CAccountSimple::WritePowerBlock(QIODevice& out) const {
    return writeBlock(out, kPowerBlockName, &SAccountSample::temperaturePower);
}

bool CAccountSimple::SaveToFile(const QString&) {
    return true;
}

bool CAccountSimple::LoadFromFile(const QString& fileName) {
    CExpected<SRawSampleFile> file = LoadRawSampleFile(fileName);
    if (!file)
        return false;
    std::vector<SAccountSample> samples(file->samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        SAccountSample& s = samples[i];
        s.time = static_cast<float>(i) * file->dTime;
        s.raw = file->samples[i].RawTorque;
        s.pulse = file->samples[i].SpeedPulse;
        s.torque = s.raw;
    }
    m_samples = std::move(samples);
    m_dTime = file->dTime;
    m_pulses.clear();
    m_averaged.clear();
    m_converted = false;
    return true;
}

bool WriteEmptyBlock(QIODevice& out, const char* name) {
    return writeBlockHead(out, name, 0);
}
