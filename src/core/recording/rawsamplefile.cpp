/*
 * Reads and writes raw recordings as a little-endian header followed by fixed-size sample records.
 * Loading opens the path and hands the device to the reader, which checks the header before it
 * reserves memory or takes in samples; saving runs the writer inside an atomic save. Both
 * directions convert the records through one bounded buffer, and the offsets used by reader and
 * writer must stay in step.
 */
#include "core/recording/rawsamplefile.h"

#include "core/binary.h"
#include "core/platform/readfile.h"
#include "core/platform/savefile.h"

#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <limits>
#include <array>
#include <cmath>
#include <new>

namespace {

// Samples move through a buffer of this many at a time, in both directions.
constexpr std::size_t kChunkSamples = 8192;

} // namespace

CExpected<SRawSampleFile> ReadRawSampleFile(QIODevice& in) {
    std::array<char, kRawSampleFileHeaderSize> head{};
    if (ReadUpTo(in, head.data(), head.size()) < static_cast<qint64>(head.size()))
        return SError{QStringLiteral("the file ends inside its %1-byte header").arg(head.size())};
    SRawSampleFile file;
    file.startTime = le::get<double>(head, 0);
    // Bytes 8 to 11, between the start time and the interval, are not read.
    file.dTime = le::get<float>(head, 12);
    const auto count = le::get<std::int32_t>(head, 16);
    // The sample times are multiples of dTime; without a positive finite interval there are none.
    if (!std::isfinite(file.dTime) || file.dTime <= 0)
        return SError{
            QStringLiteral("the sample interval %1 s is not a positive number").arg(double(file.dTime))};
    if (count < 0)
        return SError{QStringLiteral("the sample count %1 is negative").arg(count)};
    // A sequential device cannot say what is left; its samples are read chunk by chunk and the
    // vector grows only with what has arrived.
    if (!in.isSequential()) {
        const qint64 left = std::max<qint64>(0, in.bytesAvailable());
        // The product is formed in 64 bits because a large count would overflow 32. Only a
        // shortage is refused; bytes beyond the last sample are ignored.
        if (static_cast<qint64>(count) * static_cast<qint64>(kRawSampleFileSampleSize) > left)
            return SError{QStringLiteral("the file claims %1 samples but holds only %2")
                              .arg(count)
                              .arg(left / static_cast<qint64>(kRawSampleFileSampleSize))};
    }
    try {
        if (!in.isSequential())
            file.samples.reserve(static_cast<std::size_t>(count));
        // A short recording gets a buffer of just its own size, and a count of 0 an empty one,
        // with the loop below then skipped.
        std::vector<char> chunk(std::min<std::size_t>(static_cast<std::size_t>(count), kChunkSamples) *
                                kRawSampleFileSampleSize);
        std::size_t done = 0;
        while (done < static_cast<std::size_t>(count)) {
            // The last chunk takes the remainder: 20000 samples are read as 8192, 8192 and 3616.
            const std::size_t n = std::min(kChunkSamples, static_cast<std::size_t>(count) - done);
            const qint64 bytes = static_cast<qint64>(n * kRawSampleFileSampleSize);
            // A chunk that arrives incomplete is dropped whole, so the number reported counts full
            // chunks only.
            if (ReadUpTo(in, chunk.data(), bytes) < bytes)
                return SError{
                    QStringLiteral("the file ends after %1 of its %2 samples").arg(done).arg(count)};
            const std::span<const char> view(chunk.data(), static_cast<std::size_t>(bytes));
            for (std::size_t k = 0; k < n; ++k) {
                // The record holds just torque and pulse; value initialisation leaves the
                // temperature at 0 instead of indeterminate.
                SRawSample sample{};
                sample.RawTorque = le::get<float>(view, k * kRawSampleFileSampleSize);
                sample.SpeedPulse = le::get<std::uint8_t>(view, k * kRawSampleFileSampleSize + 4);
                file.samples.push_back(sample);
            }
            done += n;
        }
    } catch (const std::bad_alloc&) {
        // Reached from the reservation, the chunk buffer or the growth of the vector on a
        // sequential device; the partial result is discarded.
        return SError{QStringLiteral("not enough memory for %1 samples").arg(count)};
    }
    return file;
}

CExpected<SRawSampleFile> LoadRawSampleFile(const QString& path) {
    // The pointer owns the open file until the function returns, so the device outlives the
    // reading.
    const CExpected<std::unique_ptr<QFile>> file = OpenRegularFile(path);
    if (!file)
        return SError{file.error()};
    return ReadRawSampleFile(**file);
}

// Returns false before writing anything when the count would not fit the header's signed 32-bit
// field, and also on any short write. Without samples just the header goes out.
bool WriteRawSampleFile(QIODevice& out, double startTime, float dTime, std::span<const SRawSample> samples) {
    if (samples.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return false;
    // Zero-filled so that the bytes no field covers are written as zeros, not as stray memory.
    std::array<char, kRawSampleFileHeaderSize> head{};
    le::put(std::span<char>(head), 0, startTime);
    le::put(std::span<char>(head), 12, dTime);
    le::put(std::span<char>(head), 16, static_cast<std::int32_t>(samples.size()));
    if (out.write(head.data(), head.size()) != static_cast<qint64>(head.size()))
        return false;
    std::vector<char> chunk(std::min(samples.size(), kChunkSamples) * kRawSampleFileSampleSize);
    for (std::size_t first = 0; first < samples.size(); first += kChunkSamples) {
        const std::size_t n = std::min(kChunkSamples, samples.size() - first);
        const std::span<char> view(chunk.data(), n * kRawSampleFileSampleSize);
        for (std::size_t k = 0; k < n; ++k) {
            le::put(view, k * kRawSampleFileSampleSize, samples[first + k].RawTorque);
            le::put(view, k * kRawSampleFileSampleSize + 4, samples[first + k].SpeedPulse);
        }
        if (out.write(view.data(), static_cast<qint64>(view.size())) != static_cast<qint64>(view.size()))
            return false;
    }
    return true;
}

CStatus SaveRawSampleFile(const QString& path, double startTime, float dTime,
                          std::span<const SRawSample> samples) {
    // A false result from the writer abandons the save, so an earlier file at this path stays
    // intact.
    return SaveFileAtomically(
        path, [&](QIODevice& out) { return WriteRawSampleFile(out, startTime, dTime, samples); });
}
