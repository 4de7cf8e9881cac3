#pragma once

#include <cstdint>
#include <vector>

#include "core/chart/seriesstore.h"

namespace Chart {

// One series as the experiment keeps it and the chart draws it: its points with their level of
// detail, and the times where its line breaks (a lost link that was regained: the points on both
// sides stay, only the stretch between them is not drawn).
class SeriesLine final {
public:
    const CSeriesStore& store() const { return m_store; }
    const CChunkedPoints& points() const { return m_store.points(); }
    // The times of the first points after each break, ascending.
    const std::vector<double>& breaks() const { return m_breaks; }

    // Appends one point (times arrive in ascending order); a break asked for lands before it.
    void append(double time, double value);
    // The line breaks before the next point appended; nothing to break in an empty series.
    void breakLine() { m_breakPending = !m_store.points().empty(); }
    // Replaces every point, e.g. with those of a file read on a worker thread.
    void replace(CSeriesStore store);
    void clear();

    // Counts the changes that are not a plain append at the end (a clear, a replacement, a break):
    // a view that drew the series at one revision redraws what it shows when this moved on.
    std::uint64_t revision() const { return m_revision; }

private:
    CSeriesStore m_store;
    std::vector<double> m_breaks;
    bool m_breakPending = false;
    std::uint64_t m_revision = 0;
};

} // namespace Chart
