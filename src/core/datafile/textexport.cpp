#include "core/datafile/textexport.h"

#include "core/datafile/fixedformat.h"
#include "core/platform/applocale.h"
#include "core/platform/chunkwriter.h"
#include "core/platform/cp1251.h"
#include "core/platform/oledate.h"
#include "core/platform/savefile.h"

#include <QIODevice>

#include <algorithm>

namespace {

constexpr std::size_t kRowsPerChunk = 8192;
constexpr std::size_t kMaxRowChars = 4 * kFixedFormatMaxChars + 8 + 10 + 12 + 14 + 1;

char* formatRow(char* out, float time, float torque, float speed, float power) {
    out = FormatFixedField<8, 3>(out, time);
    out = FormatFixedField<10, 1>(out, torque);
    out = FormatFixedField<12, 1>(out, speed);
    return FormatFixedField<14, 1>(out, power);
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
    text += QStringLiteral(" Time,sec  Moment,Nm  Freq,ob/min  Power, watt  \n");
    text += QStringLiteral("\n");
    return ToCp1251(text);
}

QByteArray TextExportRow(float time, float torque, float speed, float power) {
    char row[kMaxRowChars];
    const char* end = formatRow(row, time, torque, speed, power);
    return QByteArray(row, end - row);
}

std::size_t TextExportRowCount(const ExperimentData& data) {
    using namespace ChartSeries;
    return std::min({data.series[kTorque].count(), data.series[kSpeed].count(), data.series[kPower].count()});
}

bool WriteTextExport(QIODevice& out, const QDateTime& start, const ExperimentData& data,
                     const TextExportProgress& progress) {
    const QByteArray header = TextExportHeader(start);
    if (out.write(header) != header.size())
        return false;
    const SeriesData& torque = data.series[ChartSeries::kTorque];
    const SeriesData& speed = data.series[ChartSeries::kSpeed];
    const SeriesData& power = data.series[ChartSeries::kPower];
    const std::size_t rows = TextExportRowCount(data);
    const std::size_t chunks = (rows + kRowsPerChunk - 1) / kRowsPerChunk;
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
            const std::size_t last = std::min(rows, (chunk + 1) * kRowsPerChunk);
            return progress(static_cast<qint64>(last), static_cast<qint64>(rows));
        };
    return WriteChunks(out, chunks, std::min(rows, kRowsPerChunk) * kMaxRowChars, format, written);
}

Status ExportText(const QString& path, const ExperimentData& data, const TextExportProgress& progress) {
    const QDateTime start = FromOleDate(data.header.StartTime);
    return SaveFileAtomically(path,
                              [&](QIODevice& out) { return WriteTextExport(out, start, data, progress); });
}
