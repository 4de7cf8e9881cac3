/*
 * Turns the readings of one data file into a text table on standard output, one row of statistics
 * per quantity. The arguments are checked before the file is loaded; then the points of each
 * series that lie in the time range feed an accumulator, whose result becomes a row. The times of
 * those points go into one accumulator shared by the series, which supplies an end of the range
 * that was not given. Messages go to standard error, so a script can read the table from standard
 * output undisturbed.
 */
#include "tzustats.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <vector>

#include <QLocale>

#include "core/chart/rangestatistics.h"
#include "core/chart/statisticstext.h"
#include "core/datafile/datafile.h"
#include "core/datafile/derivedrows.h"
#include "core/datafile/loadcheck.h"
#include "core/platform/applocale.h"

namespace {

// 0 means the table was printed from a complete file, 1 that the file could not be loaded or is
// not complete, 2 that the arguments were wrong.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

int usage() {
    std::fputs("usage: momentrix-cli tzu stats FILE [--from SECONDS] [--to SECONDS]\n", stderr);
    return kExitUsage;
}

// Parsed in the C locale, so "1.5" means the same on every machine. The finite test is needed
// because Qt also reads "inf" and "nan" as numbers.
std::optional<double> seconds(const QString& text) {
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

int RunTzuStats(const QStringList& args) {
    QString path;
    std::optional<double> from;
    std::optional<double> to;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--from") || arg == QLatin1String("--to")) {
            // value() gives an empty string past the end of the list, so a trailing "--from" fails
            // to parse and ends in the usage text.
            const std::optional<double> value = seconds(args.value(i + 1));
            if (!value)
                return usage();
            (arg == QLatin1String("--from") ? from : to) = value;
            // Steps over the number; otherwise "--from 5 FILE" would take "5" for the path.
            ++i;
        } else if (path.isEmpty() && !arg.startsWith(QLatin1String("--"))) {
            path = arg;
        } else {
            return usage();
        }
    }
    if (path.isEmpty())
        return usage();

    const auto loaded = LoadDataFile(path);
    if (!loaded) {
        std::fprintf(stderr, "momentrix-cli: cannot open the data file: %s\n",
                     qUtf8Printable(loaded.error()));
        return kExitFailed;
    }
    const SExperimentData& data = loaded->data;
    // A file's points need not be in time order (it may be damaged), so each is tested on its own.
    const double lower = from.value_or(-std::numeric_limits<double>::infinity());
    const double upper = to.value_or(std::numeric_limits<double>::infinity());
    // Both ends are included and may come in either order: --from 8 --to 3 selects 3 to 8. With
    // one option given, the other end is infinite.
    const auto inRange = [&](double x) { return x >= std::min(lower, upper) && x <= std::max(lower, upper); };
    const std::array<std::pair<const char*, int>, 3> quantities = {std::pair{"torque", ChartSeries::kTorque},
                                                                   std::pair{"speed", ChartSeries::kSpeed},
                                                                   std::pair{"power", ChartSeries::kPower}};
    std::vector<Chart::SStatisticsRow> rows;
    Chart::CStatisticsAccumulator times;
    // Slot 1 always, as for a one-sensor bench; every other slot that was measured after it, its
    // quantities numbered ("torque 2").
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (slot > 0 && !data.slotHoldsPoints(slot))
            continue;
        for (const auto& [name, first] : quantities) {
            const CSeriesData& series = data.series[static_cast<std::size_t>(first + slot)];
            Chart::CStatisticsAccumulator values;
            for (std::size_t i = 0; i < series.count(); ++i) {
                const double x = series.x(i);
                if (inRange(x)) {
                    values.add(static_cast<double>(series.y(i)));
                    // A time is added once per series that has it, which does no harm because just
                    // the minimum and maximum are used below.
                    times.add(x);
                }
            }
            const QString quantity = QString::fromLatin1(name);
            rows.push_back({slot == 0 ? quantity : QStringLiteral("%1 %2").arg(quantity).arg(slot + 1),
                            values.result()});
        }
    }
    // The derived channels of the pair, over the rows whose values are not blank.
    if (const auto pair = data.measuredPair()) {
        CDerivedRows derived(data, *pair);
        Chart::CStatisticsAccumulator efficiency, speedRatio, torqueRatio;
        for (std::size_t j = 0; j < derived.count(); ++j) {
            if (!inRange(derived.time(j)))
                continue;
            // Each value is tested on its own, so a row with a blank efficiency can still count
            // towards the speed ratio.
            const SDerivedValues v = derived.at(j);
            if (v.efficiency)
                efficiency.add(*v.efficiency);
            if (v.speedRatio)
                speedRatio.add(*v.speedRatio);
            if (v.torqueRatio)
                torqueRatio.add(*v.torqueRatio);
        }
        rows.push_back({QStringLiteral("efficiency, %"), efficiency.result()});
        rows.push_back({QStringLiteral("speed ratio"), speedRatio.result()});
        rows.push_back({QStringLiteral("torque ratio"), torqueRatio.result()});
    }
    // The range as given, or where the readings in it lie.
    const Chart::SRangeStatistics span = times.result();
    // The ends are sorted as in inRange, so --from 8 --to 3 is shown as 3 and 8. With --from 5
    // alone the start is 5 and the end is the latest time among the readings counted.
    const double shownFrom = from ? std::min(*from, to.value_or(*from)) : span.min;
    const double shownTo = to ? std::max(*to, from.value_or(*to)) : span.max;

    AppLocale::set(QLocale::c()); // output for scripts: decimal points whatever the user's locale
    const QString text = Chart::StatisticsClipboardText(QStringLiteral("range, s"), shownFrom, shownTo,
                                                        {QStringLiteral("quantity"), QStringLiteral("min"),
                                                         QStringLiteral("max"), QStringLiteral("mean"),
                                                         QStringLiteral("rms"), QStringLiteral("count")},
                                                        rows);
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);

    // Checked after the table is written, so an incomplete file still yields its figures, but with
    // exit code 1.
    if (KindOfLoad(*loaded) != DataFileKind::Complete) {
        std::fprintf(stderr, "momentrix-cli: %s\n",
                     KindOfLoad(*loaded) == DataFileKind::Incomplete
                         ? "incomplete data file; the figures are of what it holds"
                         : "not a data file");
        return kExitFailed;
    }
    return kExitOk;
}
