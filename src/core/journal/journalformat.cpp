/*
 * Converts a journal's header, slot records and reading blocks to bytes and back, without touching
 * a file itself. Writing goes encode(), encodeSlots(), then EncodeJournalBlock() for each block,
 * and ParseJournal() walks the same order. The header and the slot records carry independent
 * CRC-32 values, while the blocks share one chain that starts at 0, so a block can be checked only
 * after the ones before it. Both directions use the same offsets, which are the layout on disk.
 */
#include "core/journal/journalformat.h"

#include "core/binary.h"
#include "core/datafile/recinfo.h"
#include "core/datafile/slottrailer.h"
#include "core/journal/crc32.h"
#include "core/platform/cp1251.h"

#include <algorithm>

namespace {

constexpr char kHeaderMagic[4] = {'M', 'X', 'J', '1'};
constexpr char kBlockMagic[4] = {'M', 'X', 'J', 'B'};
constexpr std::uint32_t kFormatVersion = 1;
// The version of a journal whose header is followed by the slot records.
constexpr std::uint32_t kSlotsFormatVersion = 2;

// Header offsets.
constexpr std::size_t kVersionAt = 4;
// Holds kSize itself; decode() refuses any other value, even under a version it knows.
constexpr std::size_t kSizeAt = 12;
constexpr std::size_t kStartAt = 16;
constexpr std::size_t kHasSensorAt = 32;
constexpr std::size_t kSensorAt = 36;
// From here each offset builds on the one before: 36 + 212 = 248, then 252, 256 and 260. A
// different SSensorInfo::kSize would move all of them and break journals already on disk.
constexpr std::size_t kPeriodAt = kSensorAt + SSensorInfo::kSize; // 248
constexpr std::size_t kFilterAt = kPeriodAt + 4;
constexpr std::size_t kNegativePowerAt = kFilterAt + 4;
constexpr std::size_t kTitlesAt = kNegativePowerAt + 4; // 260
// The checksum takes bytes 360 to 363. The titles end at 260 + 4 * 16 = 324, so the 36 bytes
// between stay zero but are still covered by the checksum.
constexpr std::size_t kCrcAt = SJournalHeader::kSize - 4;
static_assert(kTitlesAt + 4 * SJournalHeader::kTitleSize <= kCrcAt);

// The closed mark is rewritten in place, so the checksum reads it as 0.
std::uint32_t HeaderCrc(std::span<const char, SJournalHeader::kSize> bytes) {
    // Works on a copy because the caller's bytes must keep the real mark: decode() reads it after
    // this check. With the mark left out, the writer can set that one byte later and the stored
    // checksum still matches.
    std::array<char, kCrcAt> copy{};
    std::copy_n(bytes.begin(), kCrcAt, copy.begin());
    copy[SJournalHeader::kClosedOffset] = 0;
    return Crc32(copy);
}

// Fills 21 of the 24 bytes of a reading. The last three keep the zeros of the caller's buffer, and
// the block's checksum covers them too.
void PutReading(std::span<char> out, const SJournalReading& r) {
    le::put<double>(out, 0, r.time);
    le::put<float>(out, 8, r.torque);
    le::put<float>(out, 12, r.power);
    le::put<float>(out, 16, r.speed);
    le::put<std::uint8_t>(out, 20, r.slot);
}

SJournalReading GetReading(std::span<const char> in) {
    SJournalReading r;
    r.time = le::get<double>(in, 0);
    r.torque = le::get<float>(in, 8);
    r.power = le::get<float>(in, 12);
    r.speed = le::get<float>(in, 16);
    r.slot = le::get<std::uint8_t>(in, 20);
    return r;
}

} // namespace

// The one test that the version number, encodedSize() and encodeSlots() all rest on, so the header
// cannot announce records that are not written.
bool SJournalHeader::holdsSlots() const {
    SSlotTrailer trailer;
    trailer.moreSensors = moreSensors;
    trailer.pair = pair;
    return !trailer.empty();
}

std::size_t SJournalHeader::slotsSize() {
    return kSlotTrailerSize + 4;
}

// Describes what would be encoded now. After damaged slot records were skipped, holdsSlots() is
// false although the blocks still start behind them; SJournalContents::headerBytes has the
// position in the file read.
std::size_t SJournalHeader::encodedSize() const {
    return holdsSlots() ? kSize + slotsSize() : kSize;
}

std::vector<char> SJournalHeader::encodeSlots() const {
    if (!holdsSlots())
        return {};
    SSlotTrailer trailer;
    trailer.moreSensors = moreSensors;
    trailer.pair = pair;
    const auto bytes = EncodeSlotTrailer(trailer);
    std::vector<char> out(slotsSize());
    std::copy(bytes.begin(), bytes.end(), out.begin());
    // This checksum starts afresh instead of continuing the header's, so damage here leaves the
    // header valid.
    le::put<std::uint32_t>(out, kSlotTrailerSize, Crc32(bytes));
    return out;
}

bool SJournalHeader::decodeSlots(std::span<const char> bytes) {
    if (bytes.size() < slotsSize())
        return false;
    const std::span<const char> trailerBytes = bytes.first(kSlotTrailerSize);
    // The checksum is compared before the records are decoded, and the members are set only after
    // both steps succeed, so a failure leaves the header as it was.
    if (le::get<std::uint32_t>(bytes, kSlotTrailerSize) != Crc32(trailerBytes))
        return false;
    const std::optional<SSlotTrailer> trailer = DecodeSlotTrailer(trailerBytes);
    if (!trailer)
        return false;
    moreSensors = trailer->moreSensors;
    pair = trailer->pair;
    return true;
}

std::array<char, SJournalHeader::kSize> SJournalHeader::encode() const {
    std::array<char, kSize> out{};
    std::copy_n(kHeaderMagic, 4, out.begin());
    le::put<std::uint32_t>(out, kVersionAt, holdsSlots() ? kSlotsFormatVersion : kFormatVersion);
    le::put<std::uint8_t>(out, kClosedOffset, closed ? 1 : 0);
    le::put<std::uint32_t>(out, kSizeAt, static_cast<std::uint32_t>(kSize));
    const auto start = EncodeRecInfo(this->start);
    std::copy(start.begin(), start.end(), out.begin() + kStartAt);
    // Without a sensor the flag and the whole record stay zero from the initialiser, and decode()
    // goes by the flag alone.
    if (sensor) {
        le::put<std::uint8_t>(out, kHasSensorAt, 1);
        const auto record = sensor->encode();
        std::copy(record.begin(), record.end(), out.begin() + kSensorAt);
    }
    le::put<float>(out, kPeriodAt, options.PeriodMomentSec);
    le::put<std::int32_t>(out, kFilterAt, options.TypeFilter);
    le::put<std::uint8_t>(out, kNegativePowerAt, options.NegativePower ? 1 : 0);
    for (std::size_t i = 0; i < titles.size(); ++i) {
        // One byte stays NUL, so a reader never runs past the field.
        WriteFixedText(std::span<char>(out).subspan(kTitlesAt + i * kTitleSize, kTitleSize - 1), titles[i]);
    }
    // Has to come last, since it covers every field written above.
    le::put<std::uint32_t>(out, kCrcAt, HeaderCrc(out));
    return out;
}

std::optional<SJournalHeader> SJournalHeader::decode(std::span<const char, kSize> bytes) {
    if (!std::equal(kHeaderMagic, kHeaderMagic + 4, bytes.begin()))
        return std::nullopt;
    const std::uint32_t version = le::get<std::uint32_t>(bytes, kVersionAt);
    if ((version != kFormatVersion && version != kSlotsFormatVersion) ||
        le::get<std::uint32_t>(bytes, kSizeAt) != kSize ||
        le::get<std::uint32_t>(bytes, kCrcAt) != HeaderCrc(bytes))
        return std::nullopt;
    SJournalHeader h;
    h.closed = le::get<std::uint8_t>(bytes, kClosedOffset) != 0;
    h.start = DecodeRecInfo(bytes.subspan<kStartAt, kRecInfoSize>());
    if (le::get<std::uint8_t>(bytes, kHasSensorAt) != 0)
        h.sensor = SSensorInfo::decode(bytes.subspan<kSensorAt, SSensorInfo::kSize>());
    h.options.PeriodMomentSec = le::get<float>(bytes, kPeriodAt);
    h.options.TypeFilter = le::get<std::int32_t>(bytes, kFilterAt);
    h.options.NegativePower = le::get<std::uint8_t>(bytes, kNegativePowerAt) != 0;
    for (std::size_t i = 0; i < h.titles.size(); ++i)
        h.titles[i] = ReadFixedText(bytes.subspan(kTitlesAt + i * kTitleSize, kTitleSize));
    // Taken from the version and not from holdsSlots(): the records are not read yet, and the
    // blocks start behind them even if they turn out damaged.
    h.slotsFollow = version == kSlotsFormatVersion;
    return h;
}

// The caller passes the returned `crcOut` and the next sequence number to the following call. At
// most kMaxReadings readings may go into a block, as ParseJournal() stops at a larger count. Two
// readings give 16 + 2 * 24 = 64 bytes.
std::vector<char> EncodeJournalBlock(std::uint32_t sequence, std::span<const SJournalReading> readings,
                                     std::uint32_t runningCrc, std::uint32_t& crcOut) {
    std::vector<char> out(SJournalBlockHeader::kSize + readings.size() * SJournalReading::kSize);
    std::copy_n(kBlockMagic, 4, out.begin());
    le::put<std::uint32_t>(out, 4, sequence);
    le::put<std::uint32_t>(out, 8, static_cast<std::uint32_t>(readings.size()));
    for (std::size_t i = 0; i < readings.size(); ++i)
        PutReading(std::span<char>(out).subspan(SJournalBlockHeader::kSize + i * SJournalReading::kSize,
                                                SJournalReading::kSize),
                   readings[i]);
    // Covers bytes 4 to 11, the sequence and the count, and then the readings. The magic is left
    // out, as the parser compares it directly, and so is the checksum's own field.
    std::uint32_t crc = Crc32(std::span<const char>(out).subspan(4, 8), runningCrc);
    crc = Crc32(std::span<const char>(out).subspan(SJournalBlockHeader::kSize), crc);
    le::put<std::uint32_t>(out, 12, crc);
    crcOut = crc;
    return out;
}

std::optional<SJournalContents> ParseJournal(std::span<const char> bytes) {
    if (bytes.size() < SJournalHeader::kSize)
        return std::nullopt;
    auto header = SJournalHeader::decode(bytes.first<SJournalHeader::kSize>());
    if (!header)
        return std::nullopt;
    SJournalContents contents;
    contents.header = *header;
    std::size_t at = SJournalHeader::kSize;
    if (header->slotsFollow) {
        // The blocks start after the slot records, whatever they hold: damaged ones only lose the
        // records, never the readings.
        if (bytes.size() - at < SJournalHeader::slotsSize()) {
            // The file ends inside the slot records, so no block can follow: the header alone is
            // the result and the partial records count as dropped.
            contents.headerBytes = at;
            contents.droppedBytes = bytes.size() - at;
            return contents;
        }
        // The result is ignored on purpose: on failure the header simply holds no slot records,
        // and the blocks are still read.
        contents.header.decodeSlots(bytes.subspan(at, SJournalHeader::slotsSize()));
        at += SJournalHeader::slotsSize();
    }
    contents.headerBytes = at;
    std::uint32_t running = 0;
    // Every break leaves `at` behind the last valid block, so the readings gathered so far stand
    // and the rest becomes droppedBytes. Numbering must run 0, 1, 2 without a gap.
    for (std::uint32_t sequence = 0;; ++sequence) {
        const std::span<const char> rest = bytes.subspan(at);
        if (rest.size() < SJournalBlockHeader::kSize ||
            !std::equal(kBlockMagic, kBlockMagic + 4, rest.begin()))
            break;
        // The room is tested by division, so a huge count cannot overflow a product. With 100
        // bytes left, (100 - 16) / 24 = 3, and a count of 4 ends the journal here.
        const std::uint32_t count = le::get<std::uint32_t>(rest, 8);
        // The count is checked against the bytes there before anything is read or allocated.
        if (le::get<std::uint32_t>(rest, 4) != sequence || count > SJournalBlockHeader::kMaxReadings ||
            (rest.size() - SJournalBlockHeader::kSize) / SJournalReading::kSize < count)
            break;
        const std::size_t payload = std::size_t{count} * SJournalReading::kSize;
        // Repeats the two steps of EncodeJournalBlock(), seeded with the previous block's
        // checksum. A block left over from another journal fails here even if its sequence number
        // fits.
        std::uint32_t crc = Crc32(rest.subspan(4, 8), running);
        crc = Crc32(rest.subspan(SJournalBlockHeader::kSize, payload), crc);
        if (crc != le::get<std::uint32_t>(rest, 12))
            break;
        // No reserve of the exact new size here: that would copy every reading so far at each
        // block, quadratic in the block count; the vector's own growth keeps the parse linear.
        for (std::uint32_t i = 0; i < count; ++i)
            contents.readings.push_back(GetReading(
                rest.subspan(SJournalBlockHeader::kSize + std::size_t{i} * SJournalReading::kSize)));
        // The chain and the position move on only once the block has been accepted.
        running = crc;
        ++contents.blocks;
        at += SJournalBlockHeader::kSize + payload;
    }
    contents.droppedBytes = bytes.size() - at;
    return contents;
}
