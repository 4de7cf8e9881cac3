// The text export of 1,000,000 rows against a straightforward fprintf loop with the same formats, and
// of 1,000,000 and 10,000,000 rows against the disk floor: one write of the same bytes (and fsync, as
// the export syncs), measured in pairs inside one iteration, the pair's order swapping every
// iteration. Both outputs are compared byte for byte first. The "speedup" counter is the fprintf time
// over the export time, "ratio" the export's time over the floor's.
#include "alternately.h"
#include "core/datafile/textexport.h"
#include "core/platform/oledate.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::size_t kRows = 1'000'000;

SExperimentData makeExperiment(std::size_t rows) {
    SExperimentData d;
    d.header.StartTime = 46374.5859375;
    for (std::size_t j = 0; j < rows; ++j) {
        const double t = 0.02 * static_cast<double>(j);
        const double torque = 250.0 * std::sin(t) + 0.01 * static_cast<double>(j % 97);
        const double speed = 3000.0 + 5.0 * std::cos(t / 3);
        d.series[ChartSeries::kTorque].append(t, torque);
        d.series[ChartSeries::kSpeed].append(t, speed);
        d.series[ChartSeries::kPower].append(t, torque * speed * 0.10471975511965977);
    }
    return d;
}

const SExperimentData& experiment(std::size_t rows = kRows) {
    static const SExperimentData million = makeExperiment(kRows);
    if (rows == kRows)
        return million;
    static const SExperimentData large = makeExperiment(rows);
    return large;
}

// What one would write first: the header, then one fprintf per row.
void fprintfExport(const QString& path, const SExperimentData& data, bool sync) {
    std::FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!out)
        std::abort();
    const QByteArray header = TextExportHeader(FromOleDate(data.header.StartTime));
    std::fwrite(header.constData(), 1, static_cast<std::size_t>(header.size()), out);
    const CSeriesData& torque = data.series[ChartSeries::kTorque];
    const CSeriesData& speed = data.series[ChartSeries::kSpeed];
    const CSeriesData& power = data.series[ChartSeries::kPower];
    for (std::size_t j = 0; j < torque.count(); ++j)
        std::fprintf(out, "%8.3f%10.1f%12.1f%14.1f\n", static_cast<double>(torque.x(j)),
                     static_cast<double>(torque.y(j)), static_cast<double>(speed.y(j)),
                     static_cast<double>(power.y(j)));
    std::fflush(out);
    if (sync)
        ::fdatasync(fileno(out));
    std::fclose(out);
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

double secondsOf(const auto& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Arg 0: both write to the page cache (the export through WriteTextExport on a plain file).
// Arg 1: the export as the program runs it, through a synced temporary file, against fprintf
// followed by fdatasync.
void BM_TextExport(benchmark::State& state) {
    const bool durable = state.range(0) != 0;
    const SExperimentData& data = experiment();
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.txt"));
    const QString theirs = dir.filePath(QStringLiteral("fprintf.txt"));
    const QDateTime start = FromOleDate(data.header.StartTime);
    const auto exportOnce = [&] {
        if (durable) {
            if (!ExportText(ours, data))
                std::abort();
            return;
        }
        QFile file(ours);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !WriteTextExport(file, start, data))
            std::abort();
    };
    exportOnce();
    fprintfExport(theirs, data, false);
    if (readAll(ours) != readAll(theirs)) {
        state.SkipWithError("outputs differ");
        return;
    }
    double oursTime = 0, theirsTime = 0;
    bool oursFirst = false;
    for (auto _ : state) {
        const auto [o, b] = alternately(
            oursFirst, [&] { return secondsOf(exportOnce); },
            [&] { return secondsOf([&] { fprintfExport(theirs, data, durable); }); });
        state.SetIterationTime(o);
        oursTime += o;
        theirsTime += b;
    }
    state.counters["fprintf_ms"] = benchmark::Counter(1000 * theirsTime / state.iterations());
    state.counters["speedup"] = theirsTime / oursTime;
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kRows));
}
BENCHMARK(BM_TextExport)->ArgName("durable")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The least writing the table can cost: its bytes, ready in memory, in one write (then fsync).
void floorWrite(const QByteArray& path, const QByteArray& bytes, bool sync) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        std::abort();
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n =
            ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (n <= 0)
            std::abort();
        done += n;
    }
    if (sync)
        ::fsync(fd);
    ::close(fd);
}

// Args: rows; 0 for both to the page cache (WriteTextExport on a plain file against one write),
// 1 for the export as the program runs it (a synced temporary file, renamed) against write + fsync.
void BM_TextExportAgainstDiskFloor(benchmark::State& state) {
    const auto rows = static_cast<std::size_t>(state.range(0));
    const bool durable = state.range(1) != 0;
    const SExperimentData& data = experiment(rows);
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.txt"));
    const QByteArray floorPath = QFile::encodeName(dir.filePath(QStringLiteral("floor.txt")));
    const QDateTime start = FromOleDate(data.header.StartTime);
    const auto exportOnce = [&] {
        if (durable) {
            if (!ExportText(ours, data))
                std::abort();
            return;
        }
        QFile file(ours);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !WriteTextExport(file, start, data))
            std::abort();
    };
    exportOnce();
    const QByteArray bytes = readAll(ours);
    floorWrite(floorPath, bytes, false);
    if (readAll(QFile::decodeName(floorPath)) != bytes) {
        state.SkipWithError("outputs differ");
        return;
    }
    double oursTime = 0, floorTime = 0;
    bool oursFirst = false;
    for (auto _ : state) {
        // Each side starts with no dirty pages of the other's to flush.
        const auto [o, b] = alternately(
            oursFirst,
            [&] {
                ::sync();
                return secondsOf(exportOnce);
            },
            [&] {
                ::sync();
                return secondsOf([&] { floorWrite(floorPath, bytes, durable); });
            });
        state.SetIterationTime(o);
        oursTime += o;
        floorTime += b;
    }
    state.counters["floor_ms"] =
        benchmark::Counter(1000 * floorTime / static_cast<double>(state.iterations()));
    state.counters["ratio"] = oursTime / floorTime;
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_TextExportAgainstDiskFloor)
    ->ArgNames({"rows", "durable"})
    ->ArgsProduct({{1'000'000, 10'000'000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
