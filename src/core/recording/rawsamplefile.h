#pragma once

#include "core/result.h"
#include "senslink/senslink.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class QIODevice;

// A raw sample file: one slot's recording as a bench keeps it for later calculation. Little-endian:
// StartTime real64 (days since 1899-12-30), 4 bytes not interpreted, dTime real32 (seconds between
// samples), count int32, then per sample the raw torque value real32 and the speed pulse flag uint8
// (5 bytes a sample, no padding). The file holds no temperature; samples read from it have code 0.
constexpr std::size_t kRawSampleFileHeaderSize = 20;
constexpr std::size_t kRawSampleFileSampleSize = 5;

struct SRawSampleFile {
    double startTime = 0;
    float dTime = 0;
    std::vector<SRawSample> samples;
};

// Reads a raw sample file. The count is checked against the bytes the file holds before anything
// is allocated: a negative count, or one claiming more samples than follow, is an error, as are a
// header cut short and a sample interval that is not a positive finite number. Bytes after the samples are
// ignored.
CExpected<SRawSampleFile> ReadRawSampleFile(QIODevice& in);
CExpected<SRawSampleFile> LoadRawSampleFile(const QString& path);

// Writes the samples' raw values and pulse flags in the layout above (their temperature is not kept).
bool WriteRawSampleFile(QIODevice& out, double startTime, float dTime, std::span<const SRawSample> samples);
CStatus SaveRawSampleFile(const QString& path, double startTime, float dTime,
                          std::span<const SRawSample> samples);
