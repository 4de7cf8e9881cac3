#pragma once

#include "core/calculations/derivedchannels.h"
#include "core/datafile/experiment.h"

#include <cstddef>

// The derived channels of an experiment, one row per point of the input slot, for the exports.
// Each slot keeps its own sample clock, so the output slot's point is the one nearest in time to the
// input's point; it is taken when it lies within half the input's step there (the time to the next
// point, or to the previous one at the end), else the row is blank. An input slot with a single
// point takes the output's nearest point whatever its distance. Values are the file's 32-bit reals
// widened; the limits are those of the input slot's sensor record (LimitsFor).
class DerivedRows final {
public:
    DerivedRows(const ExperimentData& data, SlotPair pair);

    // Rows: the points the input slot's torque, speed and power series all hold.
    std::size_t count() const { return m_count; }
    float time(std::size_t row) const;
    // The values of a row. Rows are asked for in ascending order: the search for the output's point
    // goes on from where the last row found it.
    DerivedValues at(std::size_t row);

private:
    const SeriesData& m_inTorque;
    const SeriesData& m_inSpeed;
    const SeriesData& m_inPower;
    const SeriesData& m_outTorque;
    const SeriesData& m_outSpeed;
    const SeriesData& m_outPower;
    std::size_t m_count = 0;
    std::size_t m_outCount = 0;
    std::size_t m_cursor = 0; // nearest output point of the last row asked for
    DerivedLimits m_limits;
};
