#pragma once

#include "core/calculations/derivedchannels.h"
#include "core/sensors/sensorinfo.h"
#include "senslink/senslink.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The journal of a running experiment (".tzj"): what the chart received, on disk as it arrives, so a
// crash or a power cut loses at most the last second. Little-endian throughout.
//
//   header (SJournalHeader::kSize bytes): magic "MXJ1", format version, the closed mark, the start
//     (a data file's 16-byte header), the sensor record of slot 0, the options in force, the four
//     series titles, and a CRC-32 of everything before it;
//   with format version 2 only (an experiment of several sensors): the records of slots 1 to 3 and
//     the pair, as a data file's slot trailer (kSlotTrailerSize bytes), and a CRC-32 of them. A
//     one-sensor journal is version 1 and byte for byte what it always was; a program that reads
//     only version 1 keeps a version 2 journal aside as one it cannot read, never as an empty one;
//   blocks, one per flush: magic "MXJB", sequence number, reading count, CRC-32, then the readings
//     (SJournalReading::kSize bytes each). The CRC runs over the whole chain: it covers this block's
//     sequence, count and readings, continued from the previous block's CRC, so a block that is torn,
//     stale or out of order ends the journal there.
//
// The closed mark is the only byte ever rewritten: 0 while the journal is open, 1 once its experiment
// was saved or discarded (the journal is finished).

struct SJournalOptions {
    float PeriodMomentSec = 0;
    std::int32_t TypeFilter = 0;
    bool NegativePower = true;
};

struct SJournalHeader {
    static constexpr std::size_t kSize = 364;
    static constexpr std::size_t kClosedOffset = 8;
    static constexpr std::size_t kTitleSize = 16; // Windows-1251, NUL-padded

    SRecInfo start{};
    std::optional<SSensorInfo> sensor;
    SJournalOptions options;
    std::array<QString, 4> titles;
    bool closed = false;
    // Several sensors: the records of slots 1, 2 and 3 and the pair of the derived channels.
    std::array<std::optional<SSensorInfo>, 3> moreSensors;
    std::optional<SSlotPair> pair;
    // Set by decode(): the header was version 2, the slot records follow it.
    bool slotsFollow = false;

    // Whether the slot records follow the header (format version 2).
    bool holdsSlots() const;
    // The bytes before the first block: kSize, and the slot records with their checksum when held.
    std::size_t encodedSize() const;
    // The first kSize bytes; the version says whether encodeSlots() follows.
    std::array<char, kSize> encode() const;
    // The slot records and their CRC-32; empty when !holdsSlots().
    std::vector<char> encodeSlots() const;
    // nullopt when the magic, the version or the checksum is wrong. A version 2 header leaves the
    // slot records to decodeSlots().
    static std::optional<SJournalHeader> decode(std::span<const char, kSize> bytes);
    // The bytes encodeSlots() wrote, from right after the header: false (and nothing taken) when
    // they are too short, their checksum or their mark is wrong.
    bool decodeSlots(std::span<const char> bytes);
    static std::size_t slotsSize();
};

// One reading as the chart got it: its slot, its time in seconds since the start and the three values
// plotted.
struct SJournalReading {
    static constexpr std::size_t kSize = 24;

    double time = 0;
    float torque = 0;
    float power = 0;
    float speed = 0;
    std::uint8_t slot = 0;

    bool operator==(const SJournalReading&) const = default;
};

struct SJournalBlockHeader {
    static constexpr std::size_t kSize = 16;
    static constexpr std::uint32_t kMaxReadings = 1u << 20; // far more than one second can hold
};

// The bytes of one block of readings, chained to `runningCrc` (0 for the first block); the block's CRC
// is returned in `crcOut`.
std::vector<char> EncodeJournalBlock(std::uint32_t sequence, std::span<const SJournalReading> readings,
                                     std::uint32_t runningCrc, std::uint32_t& crcOut);

// What a journal holds. The readings are those of every whole, valid block in order; `droppedBytes`
// counts what followed the last of them (a torn or damaged tail).
struct SJournalContents {
    SJournalHeader header; // a version 2 header whose slot records are damaged holds none
    // The bytes before the first block: the header, and the slot records when they follow it.
    std::size_t headerBytes = 0;
    std::vector<SJournalReading> readings;
    std::size_t blocks = 0;
    std::size_t droppedBytes = 0;
};

// Reads a journal from its bytes; nullopt when the header is missing or not a journal's.
std::optional<SJournalContents> ParseJournal(std::span<const char> bytes);
