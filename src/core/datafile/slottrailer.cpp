/*
 * Builds, writes and reads the fixed-size block of extra sensor records and the slot pair.
 * TrailerOf picks the data out of an experiment, EncodeSlotTrailer lays it out and
 * DecodeSlotTrailer reverses that. Both directions share the mark and offsets below, so a layout
 * change must reach both.
 */
#include "core/datafile/slottrailer.h"

#include "core/binary.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kMark[8] = {'M', 'X', 'S', 'L', 'O', 'T', 'S', '1'};
constexpr std::size_t kSlotsAt = 16;
constexpr std::size_t kSlotSize = 4 + SSensorInfo::kSize;

} // namespace

bool SSlotTrailer::empty() const {
    return !pair &&
           std::none_of(moreSensors.begin(), moreSensors.end(), [](const auto& s) { return s.has_value(); });
}

SSlotTrailer TrailerOf(const SExperimentData& data) {
    SSlotTrailer trailer;
    trailer.moreSensors = data.moreSensors;
    // An invalid pair is dropped here, so it is encoded as -1, -1 like no pair.
    if (data.pair && data.pair->valid())
        trailer.pair = data.pair;
    return trailer;
}

std::array<char, kSlotTrailerSize> EncodeSlotTrailer(const SSlotTrailer& trailer) {
    std::array<char, kSlotTrailerSize> bytes{};
    const std::span<char> out(bytes);
    std::memcpy(bytes.data(), kMark, sizeof kMark);
    le::put(out, 8, static_cast<std::int32_t>(trailer.pair ? trailer.pair->input : -1));
    le::put(out, 12, static_cast<std::int32_t>(trailer.pair ? trailer.pair->output : -1));
    for (std::size_t i = 0; i < trailer.moreSensors.size(); ++i) {
        // Entry i belongs to slot i + 1. With 212-byte records an entry takes 216 bytes, so i = 1
        // starts at 16 + 216 = 232 and its record at 236.
        const std::size_t at = kSlotsAt + i * kSlotSize;
        if (!trailer.moreSensors[i])
            continue;
        le::put(out, at, std::int32_t{1});
        const auto record = trailer.moreSensors[i]->encode();
        std::memcpy(bytes.data() + at + 4, record.data(), record.size());
    }
    return bytes;
}

std::optional<SSlotTrailer> DecodeSlotTrailer(std::span<const char> bytes) {
    // The size test comes first, so neither memcmp nor the reads below pass the end; bytes beyond
    // the trailer are ignored.
    if (bytes.size() < kSlotTrailerSize || std::memcmp(bytes.data(), kMark, sizeof kMark) != 0)
        return std::nullopt;
    SSlotTrailer trailer;
    const SSlotPair pair{le::get<std::int32_t>(bytes, 8), le::get<std::int32_t>(bytes, 12)};
    if (pair.valid())
        trailer.pair = pair;
    for (std::size_t i = 0; i < trailer.moreSensors.size(); ++i) {
        const std::size_t at = kSlotsAt + i * kSlotSize;
        if (le::get<std::int32_t>(bytes, at) != 1)
            continue;
        trailer.moreSensors[i] = SSensorInfo::decode(bytes.subspan(at + 4).first<SSensorInfo::kSize>());
    }
    return trailer;
}
