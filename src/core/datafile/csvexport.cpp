/*
 * Builds the CSV as UTF-8 bytes in one buffer and hands it to the device in large pieces. WriteCsv
 * gathers the series that hold points, writes one heading line, then one line per index up to the
 * longest column. Headings go through CsvField for quoting, numbers through appendNumber for the
 * decimal mark. The derived columns come from a CDerivedRows whose at() keeps its position between
 * calls, so lines must be produced in ascending order.
 */
#include "core/datafile/csvexport.h"

#include <QByteArray>
#include <QIODevice>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "core/datafile/derivedrows.h"

#include "core/language/interfacewords.h"

namespace {

// The size is tested after a whole row, so the buffer can pass this by up to one row.
constexpr std::size_t kFlushBytes = 1u << 20;

// std::to_chars ignores the process locale and writes a point, so only that one character needs
// replacing: with a comma, 0.5 becomes 0,5.
void appendNumber(QByteArray& out, float value, char decimalMark) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    if (decimalMark != '.')
        std::replace(text, end, '.', decimalMark);
    out.append(text, end - text);
}

// A blank derived value, and one no 32-bit real holds, leaves its field empty.
void appendDerived(QByteArray& out, const std::optional<double>& value, char decimalMark) {
    if (value && std::isfinite(static_cast<float>(*value)))
        appendNumber(out, static_cast<float>(*value), decimalMark);
}

} // namespace

SCsvStyle SpreadsheetCsvStyle(const QLocale& locale) {
    if (locale.decimalPoint() == QStringLiteral(","))
        return SCsvStyle{';', ',', true};
    return SCsvStyle{',', '.', true};
}

QByteArray CsvField(const QString& text, char separator) {
    QByteArray bytes = text.toUtf8();
    // Searching bytes for an ASCII separator is sound because UTF-8 uses no ASCII values inside a
    // multi-byte character.
    if (!bytes.contains(separator) && !bytes.contains('"') && !bytes.contains('\r') && !bytes.contains('\n'))
        return bytes;
    // Doubling comes before wrapping, or the outer quotes would be doubled too: a"b becomes
    // "a""b".
    bytes.replace("\"", "\"\"");
    return '"' + bytes + '"';
}

bool WriteCsv(QIODevice& out, const SExperimentData& data, const SCsvStyle& style) {
    const char sep = style.separator;
    std::vector<const CSeriesData*> columns;
    for (const CSeriesData& s : data.series) {
        if (!s.empty())
            columns.push_back(&s);
    }
    QByteArray text;
    if (style.byteOrderMark)
        text += "\xEF\xBB\xBF";
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (c > 0)
            text += sep;
        // The program's own series titles in the interface language; the file keeps its bytes.
        const QString title = ShownSeriesTitle(columns[c]->title);
        text += CsvField(title + QStringLiteral(" time"), sep) + sep + CsvField(title, sep);
    }
    std::optional<CDerivedRows> derived;
    if (const auto pair = data.measuredPair()) {
        derived.emplace(data, *pair);
        // "Efficiency, %" is quoted when the separator is a comma and stays bare with a semicolon.
        for (const char* heading : {"Derived time", "Efficiency, %", "Speed ratio", "Torque ratio"}) {
            text += sep;
            text += CsvField(QString::fromLatin1(heading), sep);
        }
    }
    text += "\r\n";
    std::size_t rows = 0;
    for (const CSeriesData* s : columns)
        rows = std::max(rows, s->count());
    if (derived)
        rows = std::max(rows, derived->count());
    for (std::size_t j = 0; j < rows; ++j) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (c > 0)
                text += sep;
            if (j < columns[c]->count()) {
                appendNumber(text, columns[c]->x(j), style.decimalMark);
                text += sep;
                appendNumber(text, columns[c]->y(j), style.decimalMark);
            } else {
                text += sep;
            }
        }
        if (derived) {
            text += sep;
            if (j < derived->count()) {
                const SDerivedValues v = derived->at(j);
                appendNumber(text, derived->time(j), style.decimalMark);
                text += sep;
                appendDerived(text, v.efficiency, style.decimalMark);
                text += sep;
                appendDerived(text, v.speedRatio, style.decimalMark);
                text += sep;
                appendDerived(text, v.torqueRatio, style.decimalMark);
            } else {
                // With the separator added above, these three leave four empty fields, so the line
                // keeps as many fields as the heading.
                text += sep;
                text += sep;
                text += sep;
            }
        }
        text += "\r\n";
        if (static_cast<std::size_t>(text.size()) >= kFlushBytes) {
            if (out.write(text) != text.size())
                return false;
            text.clear();
        }
    }
    return out.write(text) == text.size();
}
