#include "core/datafile/datafile.h"

#include "core/binary.h"
#include "core/datafile/recinfo.h"
#include "core/platform/cp1251.h"
#include "core/platform/readfile.h"
#include "core/platform/savefile.h"

#include <QFile>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

// Points move in chunks of this size: large enough that the copy costs no more than one write of
// the whole block, small enough to report progress often.
constexpr std::size_t kChunkFloats = (1u << 20) / sizeof(float);

bool writeAll(QIODevice& out, const char* data, qint64 size) {
    return out.write(data, size) == size;
}

std::array<char, kSeriesTitleSize> encodeTitle(const QString& title) {
    std::array<char, kSeriesTitleSize> field{};
    // The reader of this format cannot tell an empty title from a missing one, hence "non".
    const QByteArray bytes = title.isEmpty() ? QByteArrayLiteral("non") : ToCp1251(title);
    std::memcpy(field.data(), bytes.constData(), std::min<std::size_t>(bytes.size(), field.size()));
    return field;
}

// On a little-endian host the float array already is the file's byte sequence; elsewhere each value
// is put in little-endian order through a chunk buffer.
bool writeFloats(QIODevice& out, std::span<const float> values, qint64& done, qint64 total,
                 const DataFileProgress& progress) {
    [[maybe_unused]] std::vector<char> swapped;
    for (std::size_t i = 0; i < values.size(); i += kChunkFloats) {
        const std::size_t n = std::min(kChunkFloats, values.size() - i);
        const qint64 bytes = static_cast<qint64>(n * sizeof(float));
        if constexpr (std::endian::native == std::endian::little) {
            if (!writeAll(out, reinterpret_cast<const char*>(values.data() + i), bytes))
                return false;
        } else {
            swapped.resize(n * sizeof(float));
            for (std::size_t k = 0; k < n; ++k)
                le::put(std::span<char>(swapped), k * sizeof(float), values[i + k]);
            if (!writeAll(out, swapped.data(), bytes))
                return false;
        }
        done += bytes;
        if (progress && !progress(done, total))
            return false;
    }
    return true;
}

void toNativeOrder(std::span<float> values) {
    if constexpr (std::endian::native != std::endian::little) {
        const std::span<const char> bytes(reinterpret_cast<const char*>(values.data()), values.size_bytes());
        for (std::size_t k = 0; k < values.size(); ++k)
            values[k] = le::get<float>(bytes, k * sizeof(float));
    }
}

// A series of a long experiment is tens of megabytes of new memory, and every 4 KiB of it costs a page
// fault (with the kernel zeroing the page) when the read first fills it: more than the read itself.
// Huge pages take one fault per 2 MiB. Only advice: where the system has none, nothing changes.
void preferHugePages([[maybe_unused]] const void* data, [[maybe_unused]] std::size_t bytes) {
#ifdef __linux__
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (start + bytes) & ~(kHugePage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

// Reads the points of one block into `xy`. The count is only a claim: memory is reserved for no more
// points than the bytes left can hold, and filled chunk by chunk, so a corrupt count costs nothing.
LoadEnd readPoints(QIODevice& in, qint64 count, UninitializedVector<float>& xy, qint64& done, qint64 total,
                   const DataFileProgress& progress) {
    const qint64 wantFloats = 2 * count;
    // A file cannot hold more points than its remaining bytes; a stream is read chunk by chunk and
    // grows only with what actually arrives.
    const qint64 limit = in.isSequential()
                             ? wantFloats
                             : std::min(wantFloats, std::max<qint64>(0, in.bytesAvailable()) / 8 * 2);
    try {
        xy.reserve(
            static_cast<std::size_t>(in.isSequential() ? std::min<qint64>(limit, kChunkFloats) : limit));
        preferHugePages(xy.data(), xy.capacity() * sizeof(float));
        qint64 have = 0; // floats of complete points
        while (have < limit) {
            const qint64 n = std::min<qint64>(limit - have, kChunkFloats);
            xy.resize(static_cast<std::size_t>(have + n));
            const qint64 bytes = n * static_cast<qint64>(sizeof(float));
            const qint64 got = ReadUpTo(in, reinterpret_cast<char*>(xy.data() + have), bytes);
            const qint64 completePoints = got / 8;
            toNativeOrder(std::span<float>(xy.data() + have, static_cast<std::size_t>(2 * completePoints)));
            have += 2 * completePoints;
            if (got < bytes) {
                xy.resize(static_cast<std::size_t>(have));
                return LoadEnd::ShortPoints;
            }
            done += bytes;
            if (progress && !progress(done, total))
                return LoadEnd::Cancelled;
        }
    } catch (const std::bad_alloc&) {
        xy.clear();
        xy.shrink_to_fit();
        return LoadEnd::OutOfMemory;
    }
    return limit < wantFloats ? LoadEnd::ShortPoints : LoadEnd::Complete;
}

// The slot trailer after the blocks, if the bytes there are one.
// The file's header and, in a file of this version, the sensor record: nothing when both are whole,
// else where the file ended (the header keeps what was there, the rest zero).
std::optional<LoadEnd> readFileHead(QIODevice& in, SRecInfo& header, std::optional<SSensorInfo>& sensor) {
    std::array<char, kRecInfoSize> head{};
    const bool whole = ReadUpTo(in, head.data(), head.size()) == static_cast<qint64>(head.size());
    header = DecodeRecInfo(head);
    if (!whole)
        return LoadEnd::ShortHeader;
    if (header.Version == kDataFileVersion) {
        std::array<char, SSensorInfo::kSize> record{};
        if (ReadUpTo(in, record.data(), record.size()) < static_cast<qint64>(record.size()))
            return LoadEnd::ShortSensor;
        sensor = SSensorInfo::decode(record);
    }
    return std::nullopt;
}

// A series' point count and title: nothing when both are whole and the count is not negative, else
// where the reading stopped (the title is set once it was read whole).
std::optional<LoadEnd> readSeriesHead(QIODevice& in, std::int32_t& count, QString& title) {
    std::array<char, 4> countBytes{};
    if (ReadUpTo(in, countBytes.data(), countBytes.size()) < 4)
        return LoadEnd::ShortCount;
    count = le::get<std::int32_t>(countBytes, 0);
    std::array<char, kSeriesTitleSize> titleBytes{};
    if (ReadUpTo(in, titleBytes.data(), titleBytes.size()) < static_cast<qint64>(titleBytes.size()))
        return LoadEnd::ShortTitle;
    title = ReadFixedText(titleBytes);
    if (count < 0)
        return LoadEnd::NegativeCount;
    return std::nullopt;
}

std::optional<SSlotTrailer> readTrailer(QIODevice& in) {
    std::array<char, kSlotTrailerSize> bytes{};
    if (ReadUpTo(in, bytes.data(), bytes.size()) < static_cast<qint64>(bytes.size()))
        return std::nullopt;
    return DecodeSlotTrailer(bytes);
}

} // namespace

bool WriteDataFile(QIODevice& out, const SRecInfo& header, const SSensorInfo* sensor,
                   std::span<const CSeriesData> series, const DataFileProgress& progress,
                   const SSlotTrailer* trailer) {
    if (header.Version == kDataFileVersion && !sensor)
        return false; // a reader would take the first block for the record
    const auto head = EncodeRecInfo(header);
    if (!writeAll(out, head.data(), head.size()))
        return false;
    if (header.Version == kDataFileVersion) {
        const auto record = sensor->encode();
        if (!writeAll(out, record.data(), record.size()))
            return false;
    }
    qint64 total = 0;
    for (const CSeriesData& s : series) {
        if (s.count() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            return false; // the count field cannot hold it
        total += static_cast<qint64>(s.count() * 8);
    }
    qint64 done = 0;
    for (const CSeriesData& s : series) {
        const std::size_t n = s.count();
        std::array<char, 4> count{};
        le::put(std::span<char>(count), 0, static_cast<std::int32_t>(n));
        const auto title = encodeTitle(s.title);
        if (!writeAll(out, count.data(), count.size()) || !writeAll(out, title.data(), title.size()))
            return false;
        // An odd trailing value (no Y) is not a point and is not written.
        if (!writeFloats(out, std::span<const float>(s.xy.data(), 2 * n), done, total, progress))
            return false;
    }
    if (trailer) {
        const auto bytes = EncodeSlotTrailer(*trailer);
        if (!writeAll(out, bytes.data(), bytes.size()))
            return false;
    }
    return true;
}

namespace {

std::function<bool(QIODevice&)> dataFileWriter(const SExperimentData& data, const SSensorInfo& fallbackSensor,
                                               const DataFileProgress& progress) {
    return [&data, &fallbackSensor, &progress](QIODevice& out) {
        SRecInfo header = data.header;
        header.Version = kDataFileVersion;
        const SSensorInfo& sensor = data.sensor ? *data.sensor : fallbackSensor;
        const SSlotTrailer trailer = TrailerOf(data);
        return WriteDataFile(out, header, &sensor, std::span<const CSeriesData>(data.series), progress,
                             trailer.empty() ? nullptr : &trailer);
    };
}

} // namespace

CStatus SaveDataFile(const QString& path, const SExperimentData& data, const SSensorInfo& fallbackSensor,
                     const DataFileProgress& progress) {
    return SaveFileAtomically(path, dataFileWriter(data, fallbackSensor, progress));
}

CStatus SaveDataFile(CAtomicSave& save, const SExperimentData& data, const SSensorInfo& fallbackSensor,
                     const DataFileProgress& progress) {
    return save.commit(dataFileWriter(data, fallbackSensor, progress));
}

SLoadedDataFile ReadDataFile(QIODevice& in, const DataFileProgress& progress) {
    SLoadedDataFile result;
    SExperimentData& data = result.data;

    if (const std::optional<LoadEnd> end = readFileHead(in, data.header, data.sensor)) {
        result.end = *end;
        return result;
    }

    const qint64 total = in.isSequential() ? 0 : in.bytesAvailable();
    qint64 done = 0;
    for (int i = 0; i < ChartSeries::kCount; ++i) {
        result.endSeries = i;
        CSeriesData& series = data.series[i];
        std::int32_t count = 0;
        if (const std::optional<LoadEnd> end = readSeriesHead(in, count, series.title)) {
            result.end = *end;
            return result;
        }
        const LoadEnd end = readPoints(in, count, series.xy, done, total, progress);
        if (end != LoadEnd::Complete) {
            result.end = end;
            return result;
        }
    }
    result.endSeries = -1;
    if (const auto trailer = readTrailer(in)) {
        data.moreSensors = trailer->moreSensors;
        data.pair = trailer->pair;
    }
    return result;
}

CExpected<SLoadedDataFile> LoadDataFile(const QString& path, const DataFileProgress& progress) {
    const CExpected<std::unique_ptr<QFile>> file = OpenRegularFile(path);
    if (!file)
        return SError{file.error()};
    return ReadDataFile(**file, progress);
}

namespace {

// Steps over `points` points, keeping the first and last X; returns the complete points passed.
qint64 skipPoints(QIODevice& in, qint64 points, float& firstX, float& lastX) {
    std::array<char, 8> point{};
    if (points <= 0)
        return 0;
    if (ReadUpTo(in, point.data(), 8) < 8)
        return 0;
    firstX = le::get<float>(point, 0);
    lastX = firstX;
    if (points == 1)
        return 1;
    if (!in.isSequential()) {
        // The caller limited points to what the file holds.
        if (!in.seek(in.pos() + (points - 2) * 8) || ReadUpTo(in, point.data(), 8) < 8)
            return 1;
        lastX = le::get<float>(point, 0);
        return points;
    }
    std::vector<char> chunk(kChunkFloats * sizeof(float));
    qint64 passed = 1;
    while (passed < points) {
        const qint64 want = std::min<qint64>(points - passed, static_cast<qint64>(chunk.size() / 8));
        const qint64 got = ReadUpTo(in, chunk.data(), want * 8) / 8;
        if (got > 0)
            lastX = le::get<float>(std::span<const char>(chunk.data(), chunk.size()),
                                   static_cast<std::size_t>((got - 1) * 8));
        passed += got;
        if (got < want)
            break;
    }
    return passed;
}

} // namespace

SDataFileOutline ReadDataFileOutline(QIODevice& in) {
    SDataFileOutline result;
    if (const std::optional<LoadEnd> end = readFileHead(in, result.header, result.sensor)) {
        result.end = *end;
        return result;
    }
    for (int i = 0; i < ChartSeries::kCount; ++i) {
        result.endSeries = i;
        SSeriesOutline& series = result.series[static_cast<std::size_t>(i)];
        std::int32_t count = 0;
        if (const std::optional<LoadEnd> end = readSeriesHead(in, count, series.title)) {
            result.end = *end;
            return result;
        }
        const qint64 present =
            in.isSequential() ? count : std::min<qint64>(count, std::max<qint64>(0, in.bytesAvailable()) / 8);
        series.count = skipPoints(in, present, series.firstX, series.lastX);
        if (series.count < count) {
            result.end = LoadEnd::ShortPoints;
            return result;
        }
    }
    result.endSeries = -1;
    if (const auto trailer = readTrailer(in)) {
        result.moreSensors = trailer->moreSensors;
        result.pair = trailer->pair;
    }
    return result;
}

CExpected<SDataFileOutline> OutlineDataFile(const QString& path) {
    const CExpected<std::unique_ptr<QFile>> file = OpenRegularFile(path);
    if (!file)
        return SError{file.error()};
    return ReadDataFileOutline(**file);
}

QString DescribeLoadEnd(const SLoadedDataFile& loaded) {
    return DescribeLoadEnd(loaded.end, loaded.endSeries);
}

QString DescribeLoadEnd(LoadEnd end, int endSeries) {
    const QString series = QString::number(endSeries);
    switch (end) {
    case LoadEnd::Complete:
        return QStringLiteral("complete");
    case LoadEnd::ShortHeader:
        return QStringLiteral("file ends inside the header");
    case LoadEnd::ShortSensor:
        return QStringLiteral("file ends inside the sensor record");
    case LoadEnd::ShortCount:
        return QStringLiteral("file ends before the count of series %1").arg(series);
    case LoadEnd::ShortTitle:
        return QStringLiteral("file ends inside the title of series %1").arg(series);
    case LoadEnd::ShortPoints:
        return QStringLiteral("file ends inside the points of series %1").arg(series);
    case LoadEnd::NegativeCount:
        return QStringLiteral("negative point count in series %1").arg(series);
    case LoadEnd::OutOfMemory:
        return QStringLiteral("not enough memory for the points of series %1").arg(series);
    case LoadEnd::Cancelled:
        return QStringLiteral("cancelled at series %1").arg(series);
    }
    return {};
}
