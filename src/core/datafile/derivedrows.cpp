/*
 * Pairs a row of the input slot with the output slot's point nearest in time and passes both
 * readings to DeriveChannels. The output position is kept between at() calls and moves only
 * forward, so rows have to be asked for in ascending order.
 */
#include "core/datafile/derivedrows.h"

#include <algorithm>
#include <cmath>

namespace {

// The shortest of the three channels sets the count, so an index below it is valid in all of them.
std::size_t pointsOf(const SExperimentData& data, int slot) {
    using namespace ChartSeries;
    return std::min({data.series[kTorque + slot].count(), data.series[kSpeed + slot].count(),
                     data.series[kPower + slot].count()});
}

} // namespace

CDerivedRows::CDerivedRows(const SExperimentData& data, SSlotPair pair)
    : m_inTorque(data.series[ChartSeries::kTorque + pair.input]),
      m_inSpeed(data.series[ChartSeries::kSpeed + pair.input]),
      m_inPower(data.series[ChartSeries::kPower + pair.input]),
      m_outTorque(data.series[ChartSeries::kTorque + pair.output]),
      m_outSpeed(data.series[ChartSeries::kSpeed + pair.output]),
      m_outPower(data.series[ChartSeries::kPower + pair.output]), m_count(pointsOf(data, pair.input)),
      m_outCount(pointsOf(data, pair.output)), m_limits(LimitsFor(data.sensorOf(pair.input))) {}

float CDerivedRows::time(std::size_t row) const {
    return m_inTorque.x(row);
}

SDerivedValues CDerivedRows::at(std::size_t row) {
    if (row >= m_count || m_outCount == 0)
        return {};
    const double t = m_inTorque.x(row);
    if (!std::isfinite(t))
        return {};
    // The cursor only moves on, so a whole export costs one pass over the output slot. Times ascend
    // in what the program writes; a file whose times do not gets poorer pairs, never a slow export.
    while (m_cursor + 1 < m_outCount && std::fabs(double(m_outTorque.x(m_cursor + 1)) - t) <=
                                            std::fabs(double(m_outTorque.x(m_cursor)) - t))
        ++m_cursor;
    const double distance = std::fabs(double(m_outTorque.x(m_cursor)) - t);
    if (m_count > 1) {
        // The last row has no successor, so its step is measured back to the row before.
        const std::size_t next = row + 1 < m_count ? row + 1 : row - 1;
        const double step = std::fabs(double(m_inTorque.x(next)) - t);
        // Input times 1.0 and 2.0 accept an output point up to 0.5 away. The negated comparison
        // also rejects a NaN distance or step.
        if (!(distance <= 0.5 * step))
            return {};
    } else if (!std::isfinite(distance)) {
        return {};
    }
    const SShaftReading in{m_inTorque.y(row), m_inSpeed.y(row), m_inPower.y(row)};
    const SShaftReading out{m_outTorque.y(m_cursor), m_outSpeed.y(m_cursor), m_outPower.y(m_cursor)};
    return DeriveChannels(in, out, m_limits);
}
