/*
 * Converts the record header between SRecInfo and its 16 bytes, placing each field at a fixed
 * offset (0, 8, 12), so the file layout does not depend on how the struct is padded.
 */
#include "core/datafile/recinfo.h"

#include "core/binary.h"

#include <cstdint>

std::array<char, kRecInfoSize> EncodeRecInfo(const SRecInfo& info) {
    std::array<char, kRecInfoSize> out{};
    le::put(std::span<char>(out), 0, info.StartTime);
    le::put(std::span<char>(out), 8, info.Version);
    le::put(std::span<char>(out), 12, info.SampleInterval);
    return out;
}

SRecInfo DecodeRecInfo(std::span<const char, kRecInfoSize> bytes) {
    SRecInfo info{};
    info.StartTime = le::get<double>(bytes, 0);
    info.Version = le::get<std::int32_t>(bytes, 8);
    info.SampleInterval = le::get<float>(bytes, 12);
    return info;
}
