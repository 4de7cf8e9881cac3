#pragma once

#include "core/datafile/experiment.h"
#include "core/datafile/slottrailer.h"
#include "core/result.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>
#include <optional>
#include <span>

class QIODevice;

// Binary data files (".tzu"): the 16-byte header, the 212-byte sensor record when Version is 1, then
// one block per series: int32 point count, a 15-byte Windows-1251 title ("non" when empty, NUL-padded
// when shorter) and the points as real32 X, Y pairs. Little-endian throughout.
//
// None of these functions touches global state, so the window may run them on a worker thread and
// stay responsive; `progress` (optional) is called every few hundred thousand points with the point
// bytes done and in all, and returning false abandons the operation.
using DataFileProgress = std::function<bool(qint64 done, qint64 total)>;

constexpr int kDataFileVersion = 1;
constexpr std::size_t kSeriesTitleSize = 15;

// Writes `data` with Version 1. The sensor record written is data.sensor, or `fallbackSensor` when
// the experiment has none (slot 0 lost its sensor): pass the default record there. The records of
// slots 1 to 3 and the pair, when the experiment has any, follow the blocks (SSlotTrailer). The header's
// StartTime and SampleInterval are written as held. The file is written to a temporary file next to
// `path` and replaces it only when complete, so a failed or abandoned save keeps the previous file.
CStatus SaveDataFile(const QString& path, const SExperimentData& data, const SSensorInfo& fallbackSensor,
                     const DataFileProgress& progress = {});

// Writes a data file to a device exactly as given: the header with its own Version, the sensor
// record only when that Version is 1 (`sensor` must then not be null), then one block per series.
// The raw recording's summary file (Version 0, twelve blocks) is written through this too. A
// trailer, when given, follows the blocks.
bool WriteDataFile(QIODevice& out, const SRecInfo& header, const SSensorInfo* sensor,
                   std::span<const CSeriesData> series, const DataFileProgress& progress = {},
                   const SSlotTrailer* trailer = nullptr);

// How reading a data file ended. Every ending but Complete leaves what was read before it: the
// header, the sensor record if it was read whole, the titles and points of the blocks read so far
// and the points complete in the block where the file ended. Series after that stay empty.
enum class LoadEnd {
    Complete,      // all thirteen blocks read (bytes after them are ignored)
    ShortHeader,   // fewer than 16 bytes
    ShortSensor,   // Version 1 but the file ends inside the sensor record: no series
    ShortCount,    // the file ends before a block's count
    ShortTitle,    // ... inside a block's title
    ShortPoints,   // ... inside a block's points
    NegativeCount, // a block's count is negative: treated as the end of the file
    OutOfMemory,   // the points of a block could not be held
    Cancelled,     // progress returned false
};

struct SLoadedDataFile {
    SExperimentData data;
    LoadEnd end = LoadEnd::Complete;
    int endSeries = -1; // the block being read when loading ended; -1 when complete or before the blocks
};

// Reads a data file. Fails only when the file cannot be opened; a short or corrupt file is a result
// with its LoadEnd. After thirteen complete blocks a slot trailer, when one follows, gives the
// records of slots 1 to 3 and the pair; any other bytes there are ignored. Counts are checked against the
// bytes left before anything is allocated, so a hostile count cannot exhaust memory. Version other than 1
// means there is no sensor record.
CExpected<SLoadedDataFile> LoadDataFile(const QString& path, const DataFileProgress& progress = {});
SLoadedDataFile ReadDataFile(QIODevice& in, const DataFileProgress& progress = {});

// What a data file holds without its points: each block's title, point count and first and last X.
// The points are stepped over, not loaded, so a file of any size costs the same memory.
struct SSeriesOutline {
    QString title;
    qint64 count = 0; // complete points present
    float firstX = 0;
    float lastX = 0;
};

struct SDataFileOutline {
    SRecInfo header{};
    std::optional<SSensorInfo> sensor;
    std::array<SSeriesOutline, ChartSeries::kCount> series;
    std::array<std::optional<SSensorInfo>, kSlotCount - 1> moreSensors; // slots 1, 2, 3
    std::optional<SSlotPair> pair;
    LoadEnd end = LoadEnd::Complete;
    int endSeries = -1;
};

CExpected<SDataFileOutline> OutlineDataFile(const QString& path);
SDataFileOutline ReadDataFileOutline(QIODevice& in);

// English description of a LoadEnd for tools and logs, e.g. "file ends inside the points of series 4".
QString DescribeLoadEnd(const SLoadedDataFile& loaded);
QString DescribeLoadEnd(LoadEnd end, int endSeries);

class CAtomicSave;
// SaveDataFile into a save begun earlier (CAtomicSave::begin), for a writer that checked its target
// before a long measurement.
CStatus SaveDataFile(CAtomicSave& save, const SExperimentData& data, const SSensorInfo& fallbackSensor,
                     const DataFileProgress& progress = {});
