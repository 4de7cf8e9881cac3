#pragma once

#include "core/datafile/experiment.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>

// What a data file of a bench with several sensors holds after its thirteen series blocks: the
// sensor records of slots 1 to 3 and the pair of the derived channels. A reader that stops after the
// blocks (every earlier version of this program) never sees it; a one-sensor experiment writes none,
// so its file is byte for byte what it always was. Fixed size, little-endian:
//   8    "MXSLOTS1"
//   4    int32 input slot 0..3, -1 without a pair
//   4    int32 output slot 0..3, -1 without a pair
//   3 x  (int32 1 = record present / 0 = none, then the 212-byte sensor record, zeros when none)
//        for slots 1, 2 and 3
struct SSlotTrailer {
    std::array<std::optional<SSensorInfo>, kSlotCount - 1> moreSensors;
    std::optional<SSlotPair> pair;

    bool empty() const;
};

constexpr std::size_t kSlotTrailerSize = 8 + 4 + 4 + 3 * (4 + SSensorInfo::kSize);

SSlotTrailer TrailerOf(const SExperimentData& data);

std::array<char, kSlotTrailerSize> EncodeSlotTrailer(const SSlotTrailer& trailer);

// The trailer in `bytes`, or nullopt when they are no trailer (too short, another mark). Within a
// trailer a presence word other than 0 or 1 leaves that slot without a record, and a pair that is
// not two different slots of 0..3 leaves the experiment without a pair.
std::optional<SSlotTrailer> DecodeSlotTrailer(std::span<const char> bytes);
