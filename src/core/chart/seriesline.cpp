/*
 * A requested break waits as a flag until the next append gives it a time.
 */
#include "core/chart/seriesline.h"

#include <utility>

namespace Chart {

void SeriesLine::append(double time, double value) {
    m_store.append(time, value);
    // If the append above throws, the break stays pending.
    if (m_breakPending) {
        m_breakPending = false;
        m_breaks.push_back(time);
        ++m_revision;
    }
}

void SeriesLine::replace(CSeriesStore store) {
    m_store = std::move(store);
    m_breaks.clear();
    m_breakPending = false;
    ++m_revision;
}

void SeriesLine::clear() {
    m_store.clear();
    m_breaks.clear();
    // Left set, this would record a break at the first new point.
    m_breakPending = false;
    ++m_revision;
}

} // namespace Chart
