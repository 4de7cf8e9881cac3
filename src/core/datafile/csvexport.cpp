#include "core/datafile/csvexport.h"

#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <charconv>
#include <vector>

namespace {

constexpr std::size_t kFlushBytes = 1u << 20;

void appendNumber(QByteArray& out, float value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    out.append(text, end - text);
}

} // namespace

QByteArray CsvField(const QString& text) {
    QByteArray bytes = text.toUtf8();
    if (!bytes.contains(',') && !bytes.contains('"') && !bytes.contains('\r') && !bytes.contains('\n'))
        return bytes;
    bytes.replace("\"", "\"\"");
    return '"' + bytes + '"';
}

bool WriteCsv(QIODevice& out, const ExperimentData& data) {
    std::vector<const SeriesData*> columns;
    for (const SeriesData& s : data.series) {
        if (!s.empty())
            columns.push_back(&s);
    }
    QByteArray text;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (c > 0)
            text += ',';
        text += CsvField(columns[c]->title + QStringLiteral(" time")) + ',' + CsvField(columns[c]->title);
    }
    text += "\r\n";
    std::size_t rows = 0;
    for (const SeriesData* s : columns)
        rows = std::max(rows, s->count());
    for (std::size_t j = 0; j < rows; ++j) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (c > 0)
                text += ',';
            if (j < columns[c]->count()) {
                appendNumber(text, columns[c]->x(j));
                text += ',';
                appendNumber(text, columns[c]->y(j));
            } else {
                text += ',';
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
