#pragma once

#include "core/recording/accountsimple.h"
#include "core/result.h"
#include "core/sensors/sensorinfo.h"
#include "senslink/senslink.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <span>

class QIODevice;

// Samples per second of a raw recording: the sensor's sample rate.
constexpr std::int32_t kRawSamplesPerSecond = 5236;

// The raw recording of one sensor slot: the sample buffer and header the sensor-link library fills
// (_StartRec), and the calculation made from them once the library has reported the channel done.
//
// The library writes into the buffers on its own thread from a successful Start until it posts the
// completion message or its port is closed. The buffers are read only after Finish (the completion
// message has been seen), and released only then or after the port is closed: Release of a channel
// still recording closes its port first.
class CRecordChannel final {
public:
    explicit CRecordChannel(int slot) : m_slot(slot) {}
    ~CRecordChannel();
    CRecordChannel(const CRecordChannel&) = delete;
    CRecordChannel& operator=(const CRecordChannel&) = delete;

    // Allocates count samples and asks the library to fill them; true when it answered 1. A refused
    // start releases the buffers at once: nothing will ever be read from them.
    bool Start(std::int32_t handle, std::int32_t count);
    // Release, then count zeroed samples and a header with start time 0. False (with the reason in
    // allocationError) when count is not positive or the memory cannot be had.
    bool Allocate(std::int32_t count);
    void Release();
    // The library reported this channel complete with `recorded` samples (fewer than asked when the
    // port was closed first; only those are used).
    void Finish(std::int32_t recorded);
    // A recording made elsewhere (a raw sample file): the channel holds a copy of the samples and
    // the header as if the library had recorded them and reported the channel done. False when the
    // memory cannot be had.
    bool SetRecorded(std::span<const SRawSample> samples, const SRecInfo& info);

    // A new calculation over the recorded samples; an empty one when the channel did not record
    // (never started, not finished, or nothing recorded), and an empty one with the reason when
    // the recording is none the sensor could make (CheckRawRecording). Throws std::bad_alloc.
    CStatus MakeCalculation();
    // Converts the calculation with the slot's record. A channel with samples but no record (the
    // slot lost its sensor) is an error; its blocks keep the unconverted values.
    CStatus Calculate(const SSensorInfo* record, bool negativePower);

    // The channel's text file: channel number, date, time and sample interval of the recording, a
    // blank line and the sample table. Only for a channel that recorded samples; written through a
    // temporary file, so a failure keeps a previous file of that name.
    bool HasTextFile() const;
    CStatus WriteTextFile(const QString& path) const;
    bool WriteText(QIODevice& out) const;

    // The channel's three series blocks; empty blocks when there is no calculation.
    bool WriteTorqueBlock(QIODevice& out) const;
    bool WritePowerBlock(QIODevice& out) const;
    bool WriteSpeedBlock(QIODevice& out) const;

    int slot() const { return m_slot; }
    std::int32_t handle() const { return m_handle; }
    std::int32_t count() const { return m_count; }
    bool started() const { return m_started; }
    bool finished() const { return m_finished; }
    const SRawSample* samples() const { return m_samples.get(); }
    const SRecInfo* info() const { return m_info.get(); }
    const CAccountSimple* calculation() const { return m_calculation.get(); }
    const QString& allocationError() const { return m_allocationError; }

private:
    const int m_slot;
    std::unique_ptr<SRawSample[]> m_samples;
    std::unique_ptr<SRecInfo> m_info;
    std::int32_t m_count = 0;
    std::int32_t m_handle = -1;
    bool m_started = false;
    bool m_finished = false;
    std::unique_ptr<CAccountSimple> m_calculation;
    QString m_allocationError;
};

// The four channels of a raw recording, slots 0 to 3.
class CRecordAllChannels final {
public:
    static constexpr int kSlotCount = 4;

    CRecordAllChannels();
    CRecordAllChannels(const CRecordAllChannels&) = delete;
    CRecordAllChannels& operator=(const CRecordAllChannels&) = delete;

    // Start on every slot whose handle is >= 0, in slot order; the number of slots started.
    int StartAll(std::span<const std::int32_t, kSlotCount> handles, std::int32_t count);
    // The completion message of a handle: marks its started, unfinished channel finished. False for a
    // message that belongs to no such channel (stale, repeated, or of another recording).
    bool Finish(std::int32_t handle, std::int32_t recorded);
    // Started channels whose completion has not been seen.
    int PendingCount() const;

    // Every slot gets a calculation, an empty one when it has no samples; the failures, by slot, are
    // joined into the result and leave that slot empty, so the later slots' blocks stay in place.
    CStatus MakeCalculations();
    CStatus CalculateAll(std::span<const SSensorInfo* const, kSlotCount> records, bool negativePower);

    // base + (slot + 1) + ".txt" for each slot that recorded samples. Returns the files written; the
    // failures are joined into `failure`.
    QStringList WriteTextFiles(const QString& base, QString* failure = nullptr) const;
    // The summary data file: header (start time `now`, Version 0, interval 0, no sensor record), then
    // twelve blocks: torque "Moment" of slots 0-3, power "Temper" of slots 0-3, speed "Freq" of slots
    // 0-3, the chart's series order. Written through a temporary file: a failed write leaves no
    // half-written file and keeps the previous one.
    CStatus WriteSummaryFile(const QString& path, double now) const;
    bool WriteSummary(QIODevice& out, double now) const;

    CRecordChannel& channel(int slot) { return *m_channels[static_cast<std::size_t>(slot)]; }
    const CRecordChannel& channel(int slot) const { return *m_channels[static_cast<std::size_t>(slot)]; }

private:
    std::array<std::unique_ptr<CRecordChannel>, kSlotCount> m_channels;
};

// The text shown when memory for an operation cannot be had.
QString RecordingMemoryLackText();
