/*
 * Turns a diagnostic record into its fixed 112-byte little-endian form and back. encode and decode
 * share one set of offsets and must stay mirror images, or records already in the file would be
 * misread. The diagnostic counters cross in both directions as an ordered array.
 */
#include "core/diagnostics/debugrecord.h"

#include "core/binary.h"

#include <cmath>

namespace {

// Each offset follows from the sizes before it: 16 + 12 * 4 = 64 for the diagnostic counters and
// 64 + 10 * 4 = 104 for the sensor ID, which ends at 108.
constexpr std::size_t kDateOffset = 0;
constexpr std::size_t kTimeOffset = 8;
constexpr std::size_t kPortErrorsOffset = 16;
constexpr std::size_t kDiagnInfoOffset = 64;
constexpr std::size_t kSensorIdOffset = 104;

} // namespace

std::array<std::int32_t, SDiagnInfo::kCount> SDiagnInfo::values() const {
    return {KadrErr,       NComPortErrors, ComErrors,       Restart,   NOverflowBuffPort,
            NOverflowBuff, NKadrInBuff,    NErrorsClearDTR, NumFrames, WasPreparedValues};
}

// The positions must match values() exactly; a swapped pair would still compile and silently
// exchange two counters.
SDiagnInfo SDiagnInfo::fromValues(std::span<const std::int32_t, kCount> v) {
    SDiagnInfo info;
    info.KadrErr = v[0];
    info.NComPortErrors = v[1];
    info.ComErrors = v[2];
    info.Restart = v[3];
    info.NOverflowBuffPort = v[4];
    info.NOverflowBuff = v[5];
    info.NKadrInBuff = v[6];
    info.NErrorsClearDTR = v[7];
    info.NumFrames = v[8];
    info.WasPreparedValues = v[9];
    return info;
}

QByteArray SDebugRecord::encode() const {
    // The zero fill is what sets the last four bytes, since no put below reaches them.
    QByteArray bytes(kSize, '\0');
    const std::span<char> out(bytes.data(), bytes.size());
    le::put(out, kDateOffset, Date);
    le::put(out, kTimeOffset, Time);
    for (int i = 0; i < SPortErrorCounters::kCount; ++i)
        le::put(out, kPortErrorsOffset + 4 * i, PortErrors.values[i]);
    const auto diagn = DiagnInfo.values();
    for (int i = 0; i < SDiagnInfo::kCount; ++i)
        le::put(out, kDiagnInfoOffset + 4 * i, diagn[i]);
    le::put(out, kSensorIdOffset, SensorID);
    return bytes;
}

SDebugRecord SDebugRecord::decode(std::span<const char, kSize> bytes) {
    SDebugRecord r;
    r.Date = le::get<double>(bytes, kDateOffset);
    r.Time = le::get<double>(bytes, kTimeOffset);
    for (int i = 0; i < SPortErrorCounters::kCount; ++i)
        r.PortErrors.values[i] = le::get<std::int32_t>(bytes, kPortErrorsOffset + 4 * i);
    std::array<std::int32_t, SDiagnInfo::kCount> diagn{};
    for (int i = 0; i < SDiagnInfo::kCount; ++i)
        diagn[i] = le::get<std::int32_t>(bytes, kDiagnInfoOffset + 4 * i);
    r.DiagnInfo = SDiagnInfo::fromValues(diagn);
    r.SensorID = le::get<std::int32_t>(bytes, kSensorIdOffset);
    return r;
}

void SDebugRecord::setWritten(double oleDateTime) {
    // Day numbers before 1899 count backwards with the time of day added (see oledate.h), so the
    // date is the whole part toward zero and the time the remaining fraction's magnitude.
    Date = std::trunc(oleDateTime);
    // For -1.25 Date is -1 and Time is 0.25; without the magnitude Time would be negative.
    Time = std::fabs(oleDateTime - Date);
}
