#pragma once

#include "senslink/senslink.h"

#include <array>
#include <cstddef>
#include <span>

// The 16-byte header of a data file and of a raw recording, field by field little-endian:
// StartTime real64, Version int32, SampleInterval real32.
constexpr std::size_t kRecInfoSize = 16;

std::array<char, kRecInfoSize> EncodeRecInfo(const SRecInfo& info);
SRecInfo DecodeRecInfo(std::span<const char, kRecInfoSize> bytes);
