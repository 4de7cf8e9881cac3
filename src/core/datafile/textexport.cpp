#include "core/datafile/textexport.h"

#include "core/datafile/fixedformat.h"
#include "core/platform/applocale.h"
#include "core/platform/cp1251.h"
#include "core/platform/oledate.h"
#include "core/platform/savefile.h"

#include <QIODevice>

#include <algorithm>
#include <vector>

namespace {

constexpr std::size_t kRowsPerChunk = 8192;
constexpr std::size_t kMaxRowChars = 4 * kFixedFormatMaxChars + 8 + 10 + 12 + 14 + 1;

char* formatRow(char* out, float time, float torque, float speed, float power) {
    out = FormatFixed(out, time, 8, 3);
    out = FormatFixed(out, torque, 10, 1);
    out = FormatFixed(out, speed, 12, 1);
    return FormatFixed(out, power, 14, 1);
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
    std::vector<char> buffer(std::min(rows, kRowsPerChunk) * kMaxRowChars);
    for (std::size_t first = 0; first < rows; first += kRowsPerChunk) {
        const std::size_t last = std::min(rows, first + kRowsPerChunk);
        char* p = buffer.data();
        for (std::size_t j = first; j < last; ++j) {
            p = formatRow(p, torque.x(j), torque.y(j), speed.y(j), power.y(j));
            *p++ = '\n';
        }
        const qint64 size = p - buffer.data();
        if (out.write(buffer.data(), size) != size)
            return false;
        if (progress && !progress(static_cast<qint64>(last), static_cast<qint64>(rows)))
            return false;
    }
    return true;
}

Status ExportText(const QString& path, const ExperimentData& data, const TextExportProgress& progress) {
    const QDateTime start = FromOleDate(data.header.StartTime);
    return SaveFileAtomically(path,
                              [&](QIODevice& out) { return WriteTextExport(out, start, data, progress); });
}
