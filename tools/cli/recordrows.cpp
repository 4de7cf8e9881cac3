/*
 * Lines up readings that come in slot by slot, using one queue per slot and taking the front of
 * each queue for a row. add() and leaveOut() change what a row waits for and then print for as
 * long as rowReady() holds, while flush() prints without asking it. m_open fixes the columns from
 * construction on; m_active starts as its copy and only loses slots, so a lost slot keeps its
 * columns. printHeader() has to be called before the first add(), as no other method prints the
 * titles.
 */
#include "recordrows.h"

#include <string>

CRecordRows::CRecordRows(COutputLine& out, std::array<bool, kSlotCount> open, std::optional<SSlotPair> pair,
                         const SDerivedLimits& limits)
    : m_out(out), m_open(open), m_active(open), m_pair(pair), m_limits(limits) {
    // valid() is tested first because the pair's numbers then index m_open. Once past this,
    // printRow() can use them as indexes unchecked.
    if (m_pair && !(m_pair->valid() && m_open[static_cast<std::size_t>(m_pair->input)] &&
                    m_open[static_cast<std::size_t>(m_pair->output)]))
        m_pair.reset();
}

void CRecordRows::printHeader() {
    bool first = true;
    for (int s = 0; s < kSlotCount; ++s) {
        if (!m_open[static_cast<std::size_t>(s)])
            continue;
        const std::string n = std::to_string(s + 1);
        m_out.print("%s%10s %12s %10s %12s %8s", first ? "" : " ", ("time_s_" + n).c_str(),
                    ("torque_" + n).c_str(), ("speed_rpm_" + n).c_str(), ("power_W_" + n).c_str(),
                    ("temp_C_" + n).c_str());
        first = false;
    }
    if (m_pair)
        m_out.print(" %10s %10s", "eta_pct", "ratio");
    m_out.print("\n");
}

void CRecordRows::add(const SLiveReading& reading) {
    // A reading of a slot without columns must not be queued, since rowReady() would count it and
    // an empty row would follow.
    if (reading.slot < 0 || reading.slot >= kSlotCount || !m_open[static_cast<std::size_t>(reading.slot)])
        return;
    m_waiting[static_cast<std::size_t>(reading.slot)].push_back(reading);
    while (rowReady())
        printRow();
}

void CRecordRows::leaveOut(int slot) {
    if (slot < 0 || slot >= kSlotCount)
        return;
    // One call can release several rows: with three readings waiting in slot 1 and none in slot 2,
    // leaving out slot 2 prints three rows.
    m_active[static_cast<std::size_t>(slot)] = false;
    while (rowReady())
        printRow();
}

void CRecordRows::flush() {
    const auto anyWaiting = [this] {
        for (const auto& queue : m_waiting)
            if (!queue.empty())
                return true;
        return false;
    };
    while (anyWaiting())
        printRow();
}

// A row needs a reading from every active slot and at least one reading overall. Without the
// second condition the printing loops would never end once all slots are left out.
bool CRecordRows::rowReady() const {
    bool any = false;
    for (std::size_t s = 0; s < kSlotCount; ++s) {
        if (m_active[s] && m_waiting[s].empty())
            return false;
        any = any || !m_waiting[s].empty();
    }
    return any;
}

void CRecordRows::printRow() {
    std::array<std::optional<SLiveReading>, kSlotCount> row;
    for (std::size_t s = 0; s < kSlotCount; ++s) {
        if (m_waiting[s].empty())
            continue;
        row[s] = m_waiting[s].front();
        m_waiting[s].pop_front();
    }
    bool first = true;
    for (std::size_t s = 0; s < kSlotCount; ++s) {
        if (!m_open[s])
            continue;
        const char* gap = first ? "" : " ";
        first = false;
        if (!row[s]) {
            m_out.print("%s%10s %12s %10s %12s %8s", gap, "-", "-", "-", "-", "-");
            continue;
        }
        const SLiveReading& r = *row[s];
        m_out.print("%s%10.3f %12.4f %10.1f %12.3f", gap, r.time, static_cast<double>(r.torque),
                    static_cast<double>(r.speed), static_cast<double>(r.power));
        // -50 °C is the sensor's "no temperature".
        if (r.temperature == r.temperature && r.temperature != -50.0f)
            m_out.print(" %8.1f", static_cast<double>(r.temperature));
        else
            m_out.print(" %8s", "-");
    }
    if (m_pair) {
        const auto& in = row[static_cast<std::size_t>(m_pair->input)];
        const auto& out = row[static_cast<std::size_t>(m_pair->output)];
        SDerivedValues v;
        // With one side missing, v stays as constructed, and both columns are still printed to
        // keep the row in line with the header.
        if (in && out)
            v = DeriveChannels({in->torque, in->speed, in->power}, {out->torque, out->speed, out->power},
                               m_limits);
        for (const auto& [value, format] :
             {std::pair{v.efficiency, " %10.3f"}, std::pair{v.speedRatio, " %10.4f"}})
            if (value)
                m_out.print(format, *value);
            else
                m_out.print(" %10s", "-");
    }
    m_out.print("\n");
}
