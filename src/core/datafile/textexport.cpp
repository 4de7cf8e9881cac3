/*
 * Writes an experiment as a text table, the header first and then rows formatted in chunks.
 * WriteTextExport picks the layout: the one-slot table, or writeMultiSlot with one column group
 * per measured slot as soon as a slot other than 0 holds points. Both format straight into char
 * buffers sized beforehand from a maximum row length, so row limits, field widths and formatting
 * calls have to change together. The outcome goes back as a bool, which ExportText hands to
 * SaveFileAtomically.
 */
#include "core/datafile/textexport.h"

#include "core/datafile/derivedrows.h"
#include "core/datafile/fixedformat.h"
#include "core/platform/applocale.h"
#include "core/platform/chunkwriter.h"
#include "core/platform/cp1251.h"
#include "core/platform/oledate.h"
#include "core/platform/savefile.h"

#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr std::size_t kRowsPerChunk = 8192;
// Upper bound for one row with its line feed: four numbers of kFixedFormatMaxChars plus the field
// widths for padding. formatRow is given no buffer end, so a wider or additional field must raise
// this as well.
constexpr std::size_t kMaxRowChars = 4 * kFixedFormatMaxChars + 8 + 10 + 12 + 14 + 1;

char* formatRow(char* out, float time, float torque, float speed, float power) {
    out = FormatFixedField<8, 3>(out, time);
    out = FormatFixedField<10, 1>(out, torque);
    out = FormatFixedField<12, 1>(out, speed);
    return FormatFixedField<14, 1>(out, power);
}

// The table of several slots: every field right-aligned in its width and one space before every
// field but the first, so that a number wider than its field never runs into its neighbour.
constexpr int kGroupWidths[4] = {8, 10, 12, 14};
constexpr int kGroupDecimals[4] = {3, 1, 1, 1};
constexpr int kDerivedWidths[3] = {12, 10, 12};
constexpr int kDerivedDecimals[3] = {2, 4, 4};
// 4 * 4 + 3 = 19 fields; the 16 added to each covers the separating space and the padding, the
// widest field being 14.
constexpr std::size_t kMaxMultiRowChars =
    (4 * 4 + 3) * (kFixedFormatMaxChars + 16) + 1; // four groups and the derived fields

// Pads on the left only: a text longer than `width` is written whole and shifts the rest of the
// line. The caller provides the room and no terminating zero is written.
char* putField(char* out, const char* text, int width, bool first) {
    if (!first)
        *out++ = ' ';
    const int length = static_cast<int>(std::strlen(text));
    for (int i = length; i < width; ++i)
        *out++ = ' ';
    std::memcpy(out, text, static_cast<std::size_t>(length));
    return out + length;
}

char* putNumber(char* out, float value, int width, int decimals, bool first) {
    if (!first)
        *out++ = ' ';
    return FormatFixed(out, value, width, decimals);
}

// A blank derived value, and one that no 32-bit real holds, is a dash: no value, neither 0 nor inf.
char* putDerived(char* out, const std::optional<double>& value, int field) {
    // The test is made after narrowing: 1e39 is finite as a double but infinite as a float, so it
    // becomes a dash.
    if (!value || !std::isfinite(static_cast<float>(*value)))
        return putField(out, "-", kDerivedWidths[field], false);
    return putNumber(out, static_cast<float>(*value), kDerivedWidths[field], kDerivedDecimals[field], false);
}

// Slots come in ascending order and keep their own numbers: with slots 0 and 2 measured, the
// groups are headed Time1 and Time3.
std::vector<int> exportedSlots(const SExperimentData& data) {
    std::vector<int> measured;
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (data.slotHoldsPoints(slot))
            measured.push_back(slot);
    return measured;
}

std::size_t slotRows(const SExperimentData& data, int slot) {
    using namespace ChartSeries;
    return std::min({data.series[kTorque + slot].count(), data.series[kSpeed + slot].count(),
                     data.series[kPower + slot].count()});
}

QByteArray multiSlotColumns(const std::vector<int>& measured, bool derived) {
    // Four groups and the derived labels need 191 + 37 characters plus two line feeds, 230 in all.
    // Longer labels or more slots count against this buffer, as putField does not check it.
    char line[1024];
    char* p = line;
    bool first = true;
    for (const int slot : measured) {
        const int n = slot + 1;
        char labels[4][24];
        std::snprintf(labels[0], sizeof labels[0], "Time%d,s", n);
        std::snprintf(labels[1], sizeof labels[1], "Moment%d,Nm", n);
        std::snprintf(labels[2], sizeof labels[2], "Freq%d,rpm", n);
        std::snprintf(labels[3], sizeof labels[3], "Power%d,W", n);
        for (int f = 0; f < 4; ++f) {
            p = putField(p, labels[f], kGroupWidths[f], first);
            first = false;
        }
    }
    if (derived) {
        const char* labels[3] = {"Efficiency,%", "Ratio", "TorqueRatio"};
        for (int f = 0; f < 3; ++f)
            p = putField(p, labels[f], kDerivedWidths[f], false);
    }
    *p++ = '\n';
    *p++ = '\n';
    return QByteArray(line, p - line);
}

bool writeMultiSlot(QIODevice& out, const QDateTime& start, const SExperimentData& data,
                    const std::vector<int>& measured, const TextExportProgress& progress) {
    const std::optional<SSlotPair> pair = data.measuredPair();
    // Lines 1 to 9 as for one slot, then the column line of every group and the empty line 11.
    QByteArray header = TextExportHeader(start);
    // Cuts everything from the one-slot column line to the end, including the empty line, which
    // multiSlotColumns adds again. The searched text must match the one in TextExportHeader:
    // without a match indexOf gives -1 and chop would remove the whole header.
    header.chop(header.size() - header.indexOf(" Time,sec"));
    header += multiSlotColumns(measured, pair.has_value());
    if (out.write(header) != header.size())
        return false;
    // The longest slot sets the row count, whereas within a slot the shortest series does. Slots
    // with 10 and 7 rows give 10 lines, the last three with dashes for the shorter one.
    std::size_t rows = 0;
    for (const int slot : measured)
        rows = std::max(rows, slotRows(data, slot));
    std::optional<CDerivedRows> derived;
    if (pair)
        derived.emplace(data, *pair);
    // One buffer of at most a full chunk serves every pass, so memory does not grow with the
    // length of the recording.
    std::vector<char> buffer(std::min(rows, kRowsPerChunk) * kMaxMultiRowChars);
    for (std::size_t firstRow = 0; firstRow < rows; firstRow += kRowsPerChunk) {
        const std::size_t last = std::min(rows, firstRow + kRowsPerChunk);
        char* p = buffer.data();
        for (std::size_t j = firstRow; j < last; ++j) {
            bool first = true;
            for (const int slot : measured) {
                if (j < slotRows(data, slot)) {
                    const CSeriesData& torque = data.series[ChartSeries::kTorque + slot];
                    const float values[4] = {torque.x(j), torque.y(j),
                                             data.series[ChartSeries::kSpeed + slot].y(j),
                                             data.series[ChartSeries::kPower + slot].y(j)};
                    // Only the very first field of a line goes without the leading space; `first`
                    // is cleared after the first group, whether that held numbers or dashes.
                    for (int f = 0; f < 4; ++f)
                        p = putNumber(p, values[f], kGroupWidths[f], kGroupDecimals[f], first && f == 0);
                } else {
                    // This slot's points ended earlier: its fields hold a dash, so columns stay columns.
                    for (int f = 0; f < 4; ++f)
                        p = putField(p, "-", kGroupWidths[f], first && f == 0);
                }
                first = false;
            }
            if (derived) {
                const SDerivedValues v = derived->at(j);
                p = putDerived(p, v.efficiency, 0);
                p = putDerived(p, v.speedRatio, 1);
                p = putDerived(p, v.torqueRatio, 2);
            }
            *p++ = '\n';
        }
        const qint64 size = p - buffer.data();
        // A partial write counts as a failure, and progress is reported only once the chunk has
        // been handed to `out`.
        if (out.write(buffer.data(), size) != size)
            return false;
        if (progress && !progress(static_cast<qint64>(last), static_cast<qint64>(rows)))
            return false;
    }
    return true;
}

} // namespace

QByteArray TextExportHeader(const QDateTime& start) {
    const QLocale locale = AppLocale::current();
    QString text;
    text += QStringLiteral("START: \n");
    text += QStringLiteral("date:") + locale.toString(start.date(), AppLocale::shortDateFormat()) +
            QLatin1Char('\n');
    text += QStringLiteral("time:") + locale.toString(start.time(), AppLocale::longTimeFormat()) +
            QLatin1Char('\n');
    text += QStringLiteral("\n");
    text += QStringLiteral("Time   = [sec]\n");
    text += QStringLiteral("Torque = [Nm]\n");
    text += QStringLiteral("Speed = [rpm]\n");
    text += QStringLiteral("\n");
    text += QStringLiteral("\n");
    // writeMultiSlot finds this line by its leading " Time,sec", so that beginning and the search
    // there must stay the same.
    text += QStringLiteral(" Time,sec  Moment,Nm  Freq,ob/min  Power, watt  \n");
    text += QStringLiteral("\n");
    return ToCp1251(text);
}

QByteArray TextExportRow(float time, float torque, float speed, float power) {
    char row[kMaxRowChars];
    const char* end = formatRow(row, time, torque, speed, power);
    return QByteArray(row, end - row);
}

std::size_t TextExportRowCount(const SExperimentData& data) {
    using namespace ChartSeries;
    return std::min({data.series[kTorque].count(), data.series[kSpeed].count(), data.series[kPower].count()});
}

bool WriteTextExport(QIODevice& out, const QDateTime& start, const SExperimentData& data,
                     const TextExportProgress& progress) {
    const std::vector<int> measured = exportedSlots(data);
    // No measured slot, or slot 0 alone, stays with the one-slot table. Slot 1 alone already takes
    // the other layout, with a single group headed Time2.
    if (std::any_of(measured.begin(), measured.end(), [](int slot) { return slot != 0; }))
        return writeMultiSlot(out, start, data, measured, progress);
    const QByteArray header = TextExportHeader(start);
    if (out.write(header) != header.size())
        return false;
    const CSeriesData& torque = data.series[ChartSeries::kTorque];
    const CSeriesData& speed = data.series[ChartSeries::kSpeed];
    const CSeriesData& power = data.series[ChartSeries::kPower];
    const std::size_t rows = TextExportRowCount(data);
    // Rounds up: 8193 rows give 2 chunks, the second with one row; no rows give 0 chunks, leaving
    // just the header.
    const std::size_t chunks = (rows + kRowsPerChunk - 1) / kRowsPerChunk;
    // Works out its rows from the chunk number alone and writes only to the buffer it is given, so
    // a chunk's text does not depend on the chunks before it.
    const auto format = [&](std::size_t chunk, char* buffer) {
        const std::size_t first = chunk * kRowsPerChunk;
        const std::size_t last = std::min(rows, first + kRowsPerChunk);
        char* p = buffer;
        for (std::size_t j = first; j < last; ++j) {
            p = formatRow(p, torque.x(j), torque.y(j), speed.y(j), power.y(j));
            *p++ = '\n';
        }
        return static_cast<std::size_t>(p - buffer);
    };
    ChunkWritten written;
    if (progress)
        written = [&](std::size_t chunk) {
            // Rows done after this chunk, capped for a short last one: of 10000 rows, chunk 0
            // reports 8192 and chunk 1 reports 10000, not 16384.
            const std::size_t last = std::min(rows, (chunk + 1) * kRowsPerChunk);
            return progress(static_cast<qint64>(last), static_cast<qint64>(rows));
        };
    // The buffer size is that of the largest chunk, so a table shorter than one chunk asks for
    // less.
    return WriteChunks(out, chunks, std::min(rows, kRowsPerChunk) * kMaxRowChars, format, written);
}

// A false from WriteTextExport, be it a failed write or a cancelled export, reaches
// SaveFileAtomically as the callback's result, so the previous file stays.
CStatus ExportText(const QString& path, const SExperimentData& data, const TextExportProgress& progress) {
    const QDateTime start = FromOleDate(data.header.StartTime);
    return SaveFileAtomically(path,
                              [&](QIODevice& out) { return WriteTextExport(out, start, data, progress); });
}
