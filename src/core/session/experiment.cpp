#include "core/session/experiment.h"

#include <algorithm>
#include <new>
#include <span>
#include <system_error>
#include <thread>
#include <utility>

#include "core/chart/charttitles.h"
#include "core/datafile/textexport.h"
#include "core/platform/savefile.h"
#include "core/sensors/sensorparams.h"
#include "core/session/journalkeeper.h"
#include "core/settings/settings.h"

namespace {

const QString kOutOfMemory = QStringLiteral("out of memory");

// Runs `work` through `run`, or on the spot when there is no runner.
void Run(const FileWorkRunner& run, const std::function<void()>& work) {
    if (run)
        run(work);
    else
        work();
}

SFileOutcome OutcomeOf(const CStatus& status, bool outOfMemory) {
    if (outOfMemory)
        return {FileEnd::OutOfMemory, kOutOfMemory};
    if (!status)
        return {FileEnd::Failed, status.error()};
    return {};
}

// A block's points widened back into the series' 64-bit reals, with their level of detail (worker
// thread); throws std::bad_alloc. The file keeps the order the series had, so it is kept here too.
Chart::CSeriesStore ToSeriesStore(const CSeriesData& series) {
    Chart::CChunkedPoints points;
    points.appendPairs(std::span<const float>(series.xy.data(), 2 * series.count()));
    return Chart::CSeriesStore(std::move(points));
}

// Converts the blocks on two threads, even and odd ones (most of the work is new memory the kernel
// clears, which two cores do in half the time), each block's file copy freed once converted. Gives
// the number of blocks converted: a block that did not fit in memory, and every block after it,
// stays empty.
int ConvertInTwo(SExperimentData& data, std::array<Chart::CSeriesStore, ChartSeries::kCount>& points) {
    std::array<bool, ChartSeries::kCount> failed{};
    const auto convert = [&](std::size_t first) {
        for (std::size_t i = first; i < points.size(); i += 2) {
            try {
                points[i] = ToSeriesStore(data.series[i]);
                data.series[i].xy = {}; // the file's copy is no longer needed
            } catch (const std::bad_alloc&) {
                failed[i] = true;
            }
        }
    };
    try {
        std::thread odd(convert, 1);
        convert(0);
        odd.join();
    } catch (const std::system_error&) {
        // No second thread to be had: all blocks here.
        convert(0);
        convert(1);
    }
    const auto firstFailed =
        static_cast<std::size_t>(std::find(failed.begin(), failed.end(), true) - failed.begin());
    for (std::size_t i = firstFailed; i < points.size(); ++i)
        points[i] = {};
    return static_cast<int>(firstFailed);
}

// Whether the block where reading ended had its title read.
bool TitleWasRead(LoadEnd end) {
    return end != LoadEnd::ShortCount && end != LoadEnd::ShortTitle;
}

} // namespace

// What a file operation needs of the experiment, taken on the user-interface thread: the copies share
// the full chunks of points with the series and hold their own copy of the last, partly filled one,
// so the worker reads them while a running measurement goes on appending to the originals and
// neither side ever copies the experiment.
struct CExperiment::Snapshot {
    SExperimentData meta; // header, sensor record and titles; no points
    std::array<Chart::CChunkedPoints, kSeriesCount> points;

    // The points as a data file holds them (worker thread); throws std::bad_alloc.
    SExperimentData data() const {
        SExperimentData data = meta;
        for (std::size_t i = 0; i < data.series.size(); ++i) {
            const Chart::CChunkedPoints& series = points[i];
            CSeriesData& out = data.series[i];
            out.reserve(series.size());
            for (std::size_t k = 0; k < series.size(); ++k)
                out.append(series.time(k), series.value(k));
        }
        return data;
    }
};

CExperiment::CExperiment(QObject* parent) : QObject(parent) {
    for (int i = 0; i < kSeriesCount; ++i)
        m_titles[static_cast<std::size_t>(i)] = Chart::DesignSeriesTitle(i);
}

CExperiment::~CExperiment() = default;

Chart::SeriesLine* CExperiment::line(int series) {
    return series >= 0 && series < kSeriesCount ? &m_lines[static_cast<std::size_t>(series)] : nullptr;
}

const Chart::SeriesLine* CExperiment::line(int series) const {
    return series >= 0 && series < kSeriesCount ? &m_lines[static_cast<std::size_t>(series)] : nullptr;
}

const QString& CExperiment::title(int series) const {
    static const QString kNone;
    return series >= 0 && series < kSeriesCount ? m_titles[static_cast<std::size_t>(series)] : kNone;
}

void CExperiment::setTitle(int series, const QString& title) {
    if (series < 0 || series >= kSeriesCount)
        return;
    m_titles[static_cast<std::size_t>(series)] = title;
    emit titleChanged(series, title);
}

bool CExperiment::empty() const {
    for (const Chart::SeriesLine& line : m_lines)
        if (!line.points().empty())
            return false;
    return true;
}

const SSensorInfo* CExperiment::slotSensor(int slot) const {
    if (slot < 0 || slot >= kSlotCount)
        return nullptr;
    const std::optional<SSensorInfo>& sensor = m_slotSensors[static_cast<std::size_t>(slot)];
    return sensor ? &*sensor : nullptr;
}

void CExperiment::replaceSlotSensor(int slot, const SSensorInfo& record) {
    if (slot < 0 || slot >= kSlotCount)
        return;
    std::optional<SSensorInfo>& sensor = m_slotSensors[static_cast<std::size_t>(slot)];
    if (sensor)
        sensor = record;
}

void CExperiment::begin(double startTime, const std::array<const SSensorInfo*, kSlotCount>& sensors) {
    m_header.StartTime = startTime;
    for (std::size_t slot = 0; slot < sensors.size(); ++slot) {
        if (sensors[slot])
            m_slotSensors[slot] = *sensors[slot];
        else
            m_slotSensors[slot].reset();
    }
}

void CExperiment::clear() {
    for (Chart::SeriesLine& line : m_lines)
        line.clear();
    for (std::optional<SSensorInfo>& sensor : m_slotSensors)
        sensor.reset();
    m_unsaved = false;
}

void CExperiment::addReading(int slot, double time, double torque, double power, double speed) {
    if (slot < 0 || slot >= kSlotCount)
        return;
    m_lines[static_cast<std::size_t>(Chart::TorqueSeries(slot))].append(time, torque);
    m_lines[static_cast<std::size_t>(Chart::PowerSeries(slot))].append(time, power);
    m_lines[static_cast<std::size_t>(Chart::SpeedSeries(slot))].append(time, speed);
    m_unsaved = true;
}

void CExperiment::breakSlotLines(int slot) {
    if (slot < 0 || slot >= kSlotCount)
        return;
    for (const int series : {Chart::TorqueSeries(slot), Chart::PowerSeries(slot), Chart::SpeedSeries(slot)})
        m_lines[static_cast<std::size_t>(series)].breakLine();
}

void CExperiment::finish() {
    emit finished(m_header.StartTime);
}

CExperiment::Snapshot CExperiment::snapshot() const {
    Snapshot snapshot;
    snapshot.meta.header = m_header;
    if (const SSensorInfo* sensor = slotSensor(0))
        snapshot.meta.sensor = *sensor;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        snapshot.meta.series[i].title = m_titles[i];
        snapshot.points[i] = m_lines[i].points();
    }
    return snapshot;
}

SFileOutcome CExperiment::save(const QString& path, const FileWorkRunner& run,
                               const SSensorInfo* unmeasuredSensor) {
    m_header.Version = kDataFileVersion;
    Snapshot taken = snapshot();
    if (!taken.meta.sensor && unmeasuredSensor)
        taken.meta.sensor = *unmeasuredSensor;
    // Readings that arrive while the file is written are not in it: they make the experiment unsaved
    // again.
    const bool unsavedBefore = std::exchange(m_unsaved, false);
    // A slot that lost its sensor (ports lost) has no record; the file then carries the defaults,
    // never bytes of a record that is gone.
    SSensorInfo fallback;
    CSensorParams::SetDefaults(fallback);
    CStatus saved;
    bool outOfMemory = false;
    Run(run, [&] {
        try {
            saved = ::SaveDataFile(path, taken.data(), fallback);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
    });
    const SFileOutcome outcome = OutcomeOf(saved, outOfMemory);
    if (!outcome)
        m_unsaved = m_unsaved || unsavedBefore;
    return outcome;
}

SFileOutcome CExperiment::exportText(const QString& path, const FileWorkRunner& run) const {
    const Snapshot taken = snapshot();
    CStatus written;
    bool outOfMemory = false;
    Run(run, [&] {
        try {
            written = ::ExportText(path, taken.data());
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
    });
    return OutcomeOf(written, outOfMemory);
}

SFileOutcome CExperiment::exportCsv(const QString& path, const SCsvStyle& style,
                                    const FileWorkRunner& run) const {
    Snapshot taken = snapshot();
    taken.meta.sensor.reset(); // a spreadsheet table carries no sensor record
    CStatus written;
    bool outOfMemory = false;
    Run(run, [&] {
        try {
            const SExperimentData data = taken.data();
            written = SaveFileAtomically(path, [&](QIODevice& out) { return WriteCsv(out, data, style); });
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
    });
    return OutcomeOf(written, outOfMemory);
}

CExpected<SReadDataFile> CExperiment::read(const QString& path, const FileWorkRunner& run) {
    std::optional<CExpected<SLoadedDataFile>> loaded;
    SReadDataFile file;
    Run(run, [&] {
        loaded = ::LoadDataFile(path);
        if (!loaded->has_value())
            return;
        // The points in the series' form, made on the worker as well.
        file.convertedBlocks = ConvertInTwo(loaded->value().data, file.points);
    });
    if (!loaded || !loaded->has_value())
        return SError{loaded ? loaded->error() : QString()};
    file.loaded = std::move(loaded->value());
    return file;
}

void CExperiment::adopt(SReadDataFile& file) {
    const SLoadedDataFile& loaded = file.loaded;
    m_header = loaded.data.header;
    for (int i = 0; i < kSeriesCount; ++i) {
        const auto index = static_cast<std::size_t>(i);
        // Blocks after the one where the file ended were never read and keep their titles; so does
        // the last one when the file ended before its title.
        const bool reached =
            loaded.end == LoadEnd::Complete || (loaded.endSeries >= 0 && i <= loaded.endSeries);
        if (!reached)
            continue;
        if (i < loaded.endSeries || TitleWasRead(loaded.end) || loaded.end == LoadEnd::Complete)
            setTitle(i, loaded.data.series[index].title);
        // Moved in from the worker: no copy here.
        if (i < file.convertedBlocks)
            m_lines[index].replace(std::move(file.points[index]));
    }
}

CExpected<DataFileKind> CExperiment::open(const QString& path, const FileWorkRunner& run) {
    CExpected<SReadDataFile> file = read(path, run);
    if (!file)
        return SError{file.error()};
    clear();
    adopt(*file);
    return file->kind();
}

CJournalKeeper* CExperiment::keepJournal(CLiveReadings& live, const QString& path) {
    auto header = [this] {
        SJournalHeader h;
        h.start = m_header;
        if (const SSensorInfo* sensor = slotSensor(0))
            h.sensor = *sensor;
        const SProgramOptions& options = ProgramOptions();
        h.options = {options.PeriodMomentSec, options.TypeFilter, options.NegativePower};
        for (std::size_t slot = 0; slot < h.titles.size(); ++slot)
            h.titles[slot] = m_titles[static_cast<std::size_t>(Chart::TorqueSeries(static_cast<int>(slot)))];
        return h;
    };
    auto* keeper = new CJournalKeeper(live, header, path, this);
    connect(this, &CExperiment::finished, keeper, &CJournalKeeper::Finish);
    return keeper;
}
