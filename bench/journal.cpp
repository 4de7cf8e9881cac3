// What journalling costs a measurement: the append on the user-interface thread, and the writer's CPU
// for one flush (encode, write, fdatasync) of what half a second at the fastest averaging brings,
// against a plain write + fdatasync of the same bytes as the baseline.
#include "core/journal/journalformat.h"
#include "core/journal/journalwriter.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

SJournalHeader Header() {
    SJournalHeader header;
    header.start.StartTime = 46000.5;
    return header;
}

// At 0.2 s averaging half a second brings 2 or 3 readings; 3 is the worse case.
constexpr int kReadingsPerFlush = 3;

void BM_Append(benchmark::State& state) {
    QTemporaryDir dir;
    auto writer = CJournalWriter::Create(dir.filePath(QStringLiteral("j.tzj")), Header());
    SJournalReading reading{1.0, 2.0f, 3.0f, 4.0f, 0};
    for (auto _ : state) {
        (*writer)->append(reading);
        reading.time += 0.2;
    }
    (*writer)->close();
}
BENCHMARK(BM_Append);

void BM_FlushJournalBlock(benchmark::State& state) {
    QTemporaryDir dir;
    const int fd = ::open(QFile::encodeName(dir.filePath(QStringLiteral("j.tzj"))).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<SJournalReading> readings(kReadingsPerFlush, SJournalReading{1.0, 2.0f, 3.0f, 4.0f, 0});
    std::uint32_t crc = 0;
    std::uint32_t sequence = 0;
    for (auto _ : state) {
        const auto block = EncodeJournalBlock(sequence++, readings, crc, crc);
        benchmark::DoNotOptimize(::write(fd, block.data(), block.size()));
        ::fdatasync(fd);
    }
    ::close(fd);
}
BENCHMARK(BM_FlushJournalBlock)->MeasureProcessCPUTime();

void BM_PlainWriteAndSync(benchmark::State& state) {
    QTemporaryDir dir;
    const int fd = ::open(QFile::encodeName(dir.filePath(QStringLiteral("p.bin"))).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::vector<char> bytes(SJournalBlockHeader::kSize + kReadingsPerFlush * SJournalReading::kSize,
                                  'x');
    for (auto _ : state) {
        benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
        ::fdatasync(fd);
    }
    ::close(fd);
}
BENCHMARK(BM_PlainWriteAndSync)->MeasureProcessCPUTime();

// Reading a long journal back, as the recovery at start-up and `journal info` do: 8 h of four slots
// at 0.2 s averaging (57,600 blocks of 4 readings, 14.7 MB), and 200,000 one-reading blocks. The
// parse is linear in the block count; a second is far more than either may take.
void BM_ParseLongJournal(benchmark::State& state) {
    const auto blocks = static_cast<std::uint32_t>(state.range(0));
    const auto perBlock = static_cast<std::size_t>(state.range(1));
    const auto head = Header().encode();
    std::vector<char> bytes(head.begin(), head.end());
    std::vector<SJournalReading> readings(perBlock, SJournalReading{1.0, 2.0f, 3.0f, 4.0f, 0});
    std::uint32_t crc = 0;
    for (std::uint32_t sequence = 0; sequence < blocks; ++sequence) {
        const auto block = EncodeJournalBlock(sequence, readings, crc, crc);
        bytes.insert(bytes.end(), block.begin(), block.end());
    }
    for (auto _ : state) {
        auto contents = ParseJournal(bytes);
        benchmark::DoNotOptimize(contents);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_ParseLongJournal)->Args({57600, 4})->Args({200000, 1})->Unit(benchmark::kMillisecond);

} // namespace
