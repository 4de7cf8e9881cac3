#pragma once

#include "core/sensors/sensorinfo.h"
#include "senslink/senslink.h"

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

class QIODevice;

// A calculation over one slot's recorded samples, with the two file operations every calculation
// offers. The program itself calls neither; they exist for tools that keep or reload recordings.
class AAccount {
public:
    virtual ~AAccount() = default;
    virtual bool SaveToFile(const QString& fileName) = 0;
    virtual bool LoadFromFile(const QString& fileName) = 0;

protected:
    AAccount() = default;
    AAccount(const AAccount&) = default;
    AAccount& operator=(const AAccount&) = default;
};

// One sample of a calculation. Before Convert the last two fields hold the temperature (°C) and the
// interpolated pulse period (s, 0 where there is none); Convert replaces them by power and speed.
struct SAccountSample {
    float time = 0;
    float raw = 0;
    std::uint8_t pulse = 0;
    std::int8_t temperatureCode = 0;
    float torque = 0;
    float temperaturePower = 0;
    float periodSpeed = 0;
};

// A (time, value) pair of the pulse and averaged lists.
struct SAccountPoint {
    float time = 0;
    float value = 0;
};

// Torque, rotation speed and power from the unaveraged samples of one slot's raw recording.
//
// Speed comes from the pulse line: the rising edges are found, the periods between them averaged
// over windows longer than 0.1 s, and the averages interpolated linearly back onto the sample
// times; Convert turns the period into rpm with the sensor's tooth count. Everything is computed in
// single precision, as the recordings of the program have always been.
class CAccountSimple final : public AAccount {
public:
    CAccountSimple() = default; // empty: no samples, dTime 0
    // Builds the sample records and runs the speed preparation. Throws std::bad_alloc.
    CAccountSimple(std::span<const SRawSample> samples, float dTime);

    // Torque, speed and power with the record of the slot the samples came from. A tooth count of 0
    // or below gives speed and power 0.
    void Convert(const SSensorInfo& record, bool negativePower);

    // "  Time,sec   Signal", then per sample its time "%10.5f" and torque "%10.1f".
    bool WriteSampleTable(QIODevice& out) const;
    // Series blocks of a data file: count int32, the name in a 15-byte field, then count pairs of
    // real32 (time, value). Pairs go out through a small buffer, so no block needs memory of its size.
    bool WriteTorqueBlock(QIODevice& out) const;
    bool WriteSpeedBlock(QIODevice& out) const;
    bool WritePowerBlock(QIODevice& out) const;

    // Does nothing.
    bool SaveToFile(const QString& fileName) override;
    // Replaces the samples by those of a raw sample file (rawsamplefile.h), without the speed
    // preparation; false when the file cannot be read, leaving the calculation as it was.
    bool LoadFromFile(const QString& fileName) override;

    std::int32_t count() const { return static_cast<std::int32_t>(m_samples.size()); }
    float dTime() const { return m_dTime; }
    bool converted() const { return m_converted; }
    const std::vector<SAccountSample>& samples() const { return m_samples; }
    const std::vector<SAccountPoint>& pulses() const { return m_pulses; }
    const std::vector<SAccountPoint>& averaged() const { return m_averaged; }

    static constexpr const char* kTorqueBlockName = "Moment";
    static constexpr const char* kPowerBlockName = "Temper";
    static constexpr const char* kSpeedBlockName = "Freq";

private:
    void prepareSpeed(std::span<const SRawSample> samples);
    bool writeBlock(QIODevice& out, const char* name, float SAccountSample::*field) const;

    std::vector<SAccountSample> m_samples;
    float m_dTime = 0;
    std::vector<SAccountPoint> m_pulses;
    std::vector<SAccountPoint> m_averaged;
    bool m_converted = false;
};

// An empty series block (count 0) with its name: what a slot without a calculation contributes.
bool WriteEmptyBlock(QIODevice& out, const char* name);
