#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include <QObject>
#include <QString>

#include "core/chart/chartseries.h"
#include "core/chart/seriesline.h"
#include "core/datafile/csvexport.h"
#include "core/datafile/datafile.h"
#include "core/datafile/loadcheck.h"
#include "core/result.h"
#include "core/sensors/sensorinfo.h"

class CJournalKeeper;
class CLiveReadings;

// Runs one piece of file work and returns when it has ended. The window runs it off the
// user-interface thread and serves its events meanwhile; the default runs it on the spot.
using FileWorkRunner = std::function<void(const std::function<void()>& work)>;

// How a file operation of the experiment ended.
enum class FileEnd { Done, Failed, OutOfMemory };
struct SFileOutcome {
    FileEnd end = FileEnd::Done;
    QString error; // why it failed
    explicit operator bool() const { return end == FileEnd::Done; }
};

// A data file read off the user-interface thread, not yet the experiment's (see CExperiment::read).
struct SReadDataFile {
    SLoadedDataFile loaded; // header, sensor record, titles and how the reading ended; no points
    std::array<Chart::CSeriesStore, Chart::kSeriesCount> points;
    // Blocks converted into points; a block that did not fit in memory, and every one after it, stays
    // empty.
    int convertedBlocks = Chart::kSeriesCount;

    bool outOfMemory() const {
        return loaded.end == LoadEnd::OutOfMemory || convertedBlocks < Chart::kSeriesCount;
    }
    DataFileKind kind() const { return KindOfLoad(loaded); }
    // The sensor record the file holds whole, if any (a file without one, or cut inside it, has none).
    const SSensorInfo* wholeSensor() const {
        return loaded.data.header.Version == kDataFileVersion && loaded.data.sensor ? &*loaded.data.sensor
                                                                                    : nullptr;
    }
};

// The experiment on screen as a document: its thirteen series with their titles, its header (start
// time and the data file's version), the slots' sensor records as measured, and whether it holds readings no
// file has. The chart draws these series and a save writes them, so whatever shows the experiment and
// whatever saves it see the same points. The measurement feeds it readings; it knows nothing of ports or
// windows.
//
// User-interface thread only; the file work runs through a FileWorkRunner on copies that share the
// series' full chunks, so a running measurement goes on appending meanwhile.
class CExperiment final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CExperiment)

public:
    static constexpr int kSeriesCount = Chart::kSeriesCount;
    static constexpr int kSlotCount = Chart::kSlotCount;

    explicit CExperiment(QObject* parent = nullptr);
    ~CExperiment() override;

    // ---- series ----
    // Null for an index out of range.
    Chart::SeriesLine* line(int series);
    const Chart::SeriesLine* line(int series) const;
    // The title a data file gives the series; the design's until a language or a file names it.
    // titleChanged tells whatever shows the series.
    const QString& title(int series) const;
    void setTitle(int series, const QString& title);
    // True when no series holds a point.
    bool empty() const;

    // ---- header and start ----
    const SRecInfo& header() const { return m_header; }
    void setHeader(const SRecInfo& header) { m_header = header; }
    double startTime() const { return m_header.StartTime; }

    // ---- the slots' sensor records as measured ----
    // Null when the slot measured nothing since the last clear (or a new one was never given).
    const SSensorInfo* slotSensor(int slot) const;
    // The record the slot's readings are converted with from now on (a zero saved, parameters
    // edited); a slot that measured nothing keeps none.
    void replaceSlotSensor(int slot, const SSensorInfo& record);

    // ---- life ----
    // A measurement begins a new experiment at `startTime` (days since 1899-12-30), with the records
    // of the slots that measure (null for the others). The series are not touched here: the
    // measurement cleared them when it reset. The readings' time base (the start tick) is the
    // measurement session's.
    void begin(double startTime, const std::array<const SSensorInfo*, kSlotCount>& sensors);
    // Forgets the readings: every series is emptied, the slots' records go and nothing is unsaved.
    // The header stays as it is (a file read next brings its own).
    void clear();
    // One reading of a slot into its torque, power and speed series; the experiment is unsaved.
    void addReading(int slot, double time, double torque, double power, double speed);
    // The slot's lines break before its next reading (its link was lost and is back).
    void breakSlotLines(int slot);

    // The experiment holds readings that were never saved to a data file.
    bool unsaved() const { return m_unsaved; }
    // The experiment was saved whole, or the user chose to discard it: `finished` tells its journal.
    void finish();

    // ---- files ----
    // Writes the experiment as a data file with this version. The sensor record written is slot 0's
    // as measured; when slot 0 measured nothing since the last clear, `unmeasuredSensor` (the record
    // the slot holds now), or the defaults when that is null too. Readings that arrive while the
    // file is written leave it unsaved; a failed save leaves it as unsaved as it was.
    SFileOutcome save(const QString& path, const FileWorkRunner& run = {},
                      const SSensorInfo* unmeasuredSensor = nullptr);
    // The text table of slot 0, and the spreadsheet CSV in `style`.
    SFileOutcome exportText(const QString& path, const FileWorkRunner& run = {}) const;
    SFileOutcome exportCsv(const QString& path, const SCsvStyle& style, const FileWorkRunner& run = {}) const;
    // Reads a data file and converts its points (the slow part) through `run`; the experiment is not
    // changed. Fails only when the file cannot be opened.
    static CExpected<SReadDataFile> read(const QString& path, const FileWorkRunner& run = {});
    // Takes what `read` gave: the header, and the titles and points of every block the file reached
    // (blocks after the one where it ended keep their titles, and so does that one when it ended
    // before its title). The points are moved out of `file`. The experiment is then saved.
    void adopt(SReadDataFile& file);
    // read, clear and adopt in one.
    CExpected<DataFileKind> open(const QString& path, const FileWorkRunner& run = {});

    // ---- journal ----
    // Keeps the journal of this experiment in `path` while the measurement `live` publishes runs:
    // each journal headed by this experiment at its start (header, slot 0's record, the options in
    // force, the slots' titles), marked finished when the experiment is. The keeper belongs to the
    // experiment.
    CJournalKeeper* keepJournal(CLiveReadings& live, const QString& path);

signals:
    // The experiment that started at `startTime` was saved whole or discarded.
    void finished(double startTime);
    void titleChanged(int series, const QString& title);

private:
    struct Snapshot;
    Snapshot snapshot() const;

    std::array<Chart::SeriesLine, kSeriesCount> m_lines;
    std::array<QString, kSeriesCount> m_titles;
    SRecInfo m_header{};
    std::array<std::optional<SSensorInfo>, kSlotCount> m_slotSensors;
    bool m_unsaved = false;
};
