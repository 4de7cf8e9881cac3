#pragma once

#include "senslink/senslink.h"

#include <cstdint>

namespace senslink {

// Progress of one _StartRec: fills the caller's buffer sample by sample. Messages are reported back
// through the flags of add() so the port can post them outside its lock.
class CRawRecording final {
public:
    bool active() const { return m_buffer != nullptr; }

    // Takes a new buffer; false while another recording runs or with nothing to fill.
    bool start(SRawSample* buffer, SRecInfo* info, std::int32_t count);

    struct Progress {
        std::int32_t gauge = -1; // new gauge position to post, or -1
        bool done = false;
    };

    // Appends one sample. On the first one the header is stamped with the current date-time.
    Progress add(float rawTorque, bool pulse, std::int8_t temperatureCode);

    // Ends a recording that cannot complete (port closed or lost): the rest of the buffer is zeroed so no
    // stale memory passes for samples. Returns the number of samples really recorded, or -1 if none ran.
    std::int32_t abandon();

    std::int32_t filled() const { return m_filled; }
    std::int32_t count() const { return m_count; }

private:
    SRawSample* m_buffer = nullptr;
    SRecInfo* m_info = nullptr;
    std::int32_t m_count = 0;
    std::int32_t m_filled = 0;
    std::int32_t m_gauge = -1;
};

} // namespace senslink
