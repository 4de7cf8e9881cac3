#include "core/recording/accountsimple.h"

#include "core/binary.h"
#include "core/recording/rawsamplefile.h"
#include "core/datafile/fixedformat.h"
#include "core/sensors/conversions.h"

#include <QIODevice>

#include <algorithm>
#include <array>
#include <cstring>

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

bool writeBlockHead(QIODevice& out, const char* name, std::int32_t count) {
    std::array<char, 4 + kBlockNameSize> head{};
    le::put(std::span<char>(head), 0, count);
    std::memcpy(head.data() + 4, name, std::min(std::strlen(name), kBlockNameSize - 1));
    return writeAll(out, head.data(), static_cast<qint64>(head.size()));
}

} // namespace

CAccountSimple::CAccountSimple(std::span<const SRawSample> samples, float dTime) : m_dTime(dTime) {
    m_samples.resize(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        SAccountSample& s = m_samples[i];
        s.time = static_cast<float>(i) * dTime;
        s.raw = samples[i].RawTorque;
        s.pulse = samples[i].SpeedPulse;
        s.temperatureCode = samples[i].Temperature;
        s.torque = s.raw;
        s.temperaturePower = static_cast<float>(s.temperatureCode) * 0.5f;
        s.periodSpeed = 0;
    }
    if (!m_samples.empty())
        prepareSpeed();
}

void CAccountSimple::prepareSpeed() {
    // Rising edges. The previous level starts high, so a pulse already present in the first sample
    // is not an edge: its true start is unknown.
    std::vector<std::size_t> edges;
    std::uint8_t previous = 1;
    for (std::size_t i = 0; i < m_samples.size(); ++i) {
        const std::uint8_t flag = m_samples[i].pulse;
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

    // Averaged periods: each edge from the second on starts a window that closes at the first later
    // edge more than 0.1 s away; its point sits in the window's middle. The first edge has no
    // period of its own, so it never starts a window: three edges are the fewest that give speed.
    const std::size_t pulseCount = m_pulses.size();
    m_averaged.reserve(pulseCount);
    for (std::size_t i = 1; i < pulseCount; ++i) {
        float sum = 0;
        std::int32_t n = 0;
        bool closed = false;
        for (std::size_t j = i + 1; j < pulseCount; ++j) {
            sum += m_pulses[j].value;
            ++n;
            const float span = m_pulses[j].time - m_pulses[i].time;
            if (span > kMinWindowSeconds) {
                m_averaged.push_back({m_pulses[i].time + span * 0.5f, sum / static_cast<float>(n)});
                closed = true;
                break;
            }
        }
        // A later edge is no farther from the last one: no later window can close either, and
        // walking them all would cost the square of the edges for nothing.
        if (!closed)
            break;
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
    for (SAccountSample& s : m_samples) {
        s.torque = TorqueFromRaw(record, s.raw, s.temperaturePower);
        // A record without a tooth count cannot give a speed; 0 rather than a division by zero.
        s.periodSpeed = teeth > 0 ? SpeedFromPeriod(s.periodSpeed) / static_cast<float>(teeth) : 0.0f;
        s.temperaturePower = static_cast<float>(PowerOf(s.periodSpeed, s.torque, negativePower));
    }
    m_converted = true;
}

bool CAccountSimple::WriteSampleTable(QIODevice& out) const {
    static constexpr char kHeading[] = "  Time,sec   Signal\n";
    if (!writeAll(out, kHeading, sizeof kHeading - 1))
        return false;
    std::vector<char> buffer(std::min(m_samples.size(), kRowsPerChunk) * kMaxRowChars);
    for (std::size_t first = 0; first < m_samples.size(); first += kRowsPerChunk) {
        const std::size_t last = std::min(m_samples.size(), first + kRowsPerChunk);
        char* p = buffer.data();
        for (std::size_t i = first; i < last; ++i) {
            p = FormatFixed(p, m_samples[i].time, 10, 5);
            p = FormatFixed(p, m_samples[i].torque, 10, 1);
            *p++ = '\n';
        }
        if (!writeAll(out, buffer.data(), p - buffer.data()))
            return false;
    }
    return true;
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
    Expected<RawSampleFile> file = LoadRawSampleFile(fileName);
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
