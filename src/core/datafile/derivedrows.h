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
class CDerivedRows final {
public:
    CDerivedRows(const SExperimentData& data, SSlotPair pair);

    // Rows: the points the input slot's torque, speed and power series all hold.
    std::size_t count() const { return m_count; }
    float time(std::size_t row) const;
    // The values of a row. Rows are asked for in ascending order: the search for the output's point
    // goes on from where the last row found it.
    SDerivedValues at(std::size_t row);

private:
    const CSeriesData& m_inTorque;
    const CSeriesData& m_inSpeed;
    const CSeriesData& m_inPower;
    const CSeriesData& m_outTorque;
    const CSeriesData& m_outSpeed;
    const CSeriesData& m_outPower;
    std::size_t m_count = 0;
    std::size_t m_outCount = 0;
    std::size_t m_cursor = 0; // nearest output point of the last row asked for
    SDerivedLimits m_limits;
};
