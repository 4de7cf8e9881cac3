#pragma once

#include "runstop.h"

#include "core/calculations/derivedchannels.h"
#include "core/session/livereadings.h"

#include <array>
#include <deque>
#include <optional>
#include <vector>

// The text output of a recording over several slots, as monitor prints it: one row per pass with
// the time, torque, speed, power and temperature of every open slot (slot 1 first) and, when the
// pair has both slots open, the efficiency and the speed ratio. Each slot's reader hands its
// readings over on its own, so they wait here until every slot still measuring has one; the n-th
// readings of all slots share a row. A slot left out (its link lost) shows "-" from then on, and a
// reading never waits for it.
class CRecordRows final {
public:
    static constexpr int kSlotCount = 4;

    // open: the slots that measure; pair: the derived channels' slots, nullopt for none, with the
    // limits of its input sensor.
    CRecordRows(COutputLine& out, std::array<bool, kSlotCount> open, std::optional<SSlotPair> pair,
                const SDerivedLimits& limits);

    void printHeader();
    void add(const SLiveReading& reading);
    // The slot measures no more: rows no longer wait for it.
    void leaveOut(int slot);
    // Prints what still waits, with "-" for the slots that have nothing left.
    void flush();

private:
    bool rowReady() const;
    void printRow();

    COutputLine& m_out;
    std::array<bool, kSlotCount> m_open;
    std::array<bool, kSlotCount> m_active;
    std::optional<SSlotPair> m_pair;
    SDerivedLimits m_limits;
    std::array<std::deque<SLiveReading>, kSlotCount> m_waiting;
};
