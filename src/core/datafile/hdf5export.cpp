#include "core/datafile/hdf5export.h"

#include "core/datafile/derivedrows.h"
#include "core/datafile/hdf5image.h"
#include "core/platform/oledate.h"
#include "core/platform/savefile.h"
#include "core/sensors/sensorparams.h"
#include "core/version/programversion.h"

#include <QIODevice>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <new>
#include <optional>
#include <vector>

namespace {

constexpr std::int32_t kLayoutVersion = 1;

// One dataset the file will hold: which series it comes from and whether it takes their X or Y.
struct DatasetPlan {
    const CSeriesData* series = nullptr;
    bool times = false;
    QString name;
    QString quantity;
    QString units;
    QString title;    // the series' title, for value datasets
    QString timeName; // the time dataset it goes with, for value datasets
};

struct GroupPlan {
    QString name;
    std::vector<std::pair<QString, std::int32_t>> attributes;
    const SSensorInfo* sensor = nullptr;
    std::vector<DatasetPlan> datasets;
};

bool sameTimes(const CSeriesData& a, const CSeriesData& b) {
    if (a.count() != b.count())
        return false;
    for (std::size_t i = 0; i < a.count(); ++i)
        if (a.x(i) != b.x(i))
            return false;
    return true;
}

// Adds the value dataset of `series` to `group`, with the time dataset of a channel already planned
// when their times agree point for point (what a measurement gives: the slot's three channels are
// appended together), else with a time dataset of its own.
void planChannel(GroupPlan& group, const CSeriesData& series, const QString& name, const QString& quantity,
                 const QString& units) {
    if (series.empty())
        return;
    QString timeName;
    for (const DatasetPlan& planned : group.datasets)
        if (planned.times && sameTimes(*planned.series, series)) {
            timeName = planned.name;
            break;
        }
    if (timeName.isEmpty()) {
        const bool first = std::none_of(group.datasets.begin(), group.datasets.end(),
                                        [](const DatasetPlan& d) { return d.times; });
        timeName = first ? QStringLiteral("time") : name + QStringLiteral("_time");
        group.datasets.push_back(
            {&series, true, timeName, QStringLiteral("time"), QStringLiteral("s"), QString(), QString()});
    }
    group.datasets.push_back({&series, false, name, quantity, units, series.title, timeName});
}

// The derived channels of the measured pair as series over the input slot's times, a blank (or a
// value no 32-bit real holds) as NaN; empty without a measured pair.
std::array<CSeriesData, 3> derivedSeries(const SExperimentData& data) {
    std::array<CSeriesData, 3> channels;
    channels[0].title = QStringLiteral("Efficiency, %");
    channels[1].title = QStringLiteral("Speed ratio");
    channels[2].title = QStringLiteral("Torque ratio");
    const std::optional<SSlotPair> pair = data.measuredPair();
    if (!pair)
        return channels;
    CDerivedRows rows(data, *pair);
    for (CSeriesData& channel : channels)
        channel.reserve(rows.count());
    const auto value = [](const std::optional<double>& v) {
        return v && std::isfinite(static_cast<float>(*v)) ? *v : std::numeric_limits<double>::quiet_NaN();
    };
    for (std::size_t row = 0; row < rows.count(); ++row) {
        const SDerivedValues v = rows.at(row);
        const double t = rows.time(row);
        channels[0].append(t, value(v.efficiency));
        channels[1].append(t, value(v.speedRatio));
        channels[2].append(t, value(v.torqueRatio));
    }
    return channels;
}

std::vector<GroupPlan> plan(const SExperimentData& data, const std::array<CSeriesData, 3>& derivedChannels,
                            const SSensorInfo& fallback) {
    std::vector<GroupPlan> groups;
    const SSensorInfo& experimentSensor = data.sensor ? *data.sensor : fallback;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const auto at = [&](int base) -> const CSeriesData& {
            return data.series[static_cast<std::size_t>(base + slot)];
        };
        GroupPlan group;
        group.name = QStringLiteral("slot%1").arg(slot + 1);
        group.attributes.push_back({QStringLiteral("slot"), slot + 1});
        group.sensor = data.sensorOf(slot);
        // A slot without a record of its own is in the units of the experiment's record, as the
        // chart shows every slot in them.
        const SSensorInfo& units = group.sensor ? *group.sensor : experimentSensor;
        planChannel(group, at(ChartSeries::kTorque), QStringLiteral("torque"), units.quantityName(),
                    units.unitText());
        planChannel(group, at(ChartSeries::kSpeed), QStringLiteral("speed"),
                    QStringLiteral("rotational speed"), QStringLiteral("rpm"));
        planChannel(group, at(ChartSeries::kPower), QStringLiteral("power"), QStringLiteral("power"),
                    QStringLiteral("W"));
        if (!group.datasets.empty())
            groups.push_back(std::move(group));
    }

    GroupPlan markers;
    markers.name = QStringLiteral("markers");
    planChannel(markers, data.series[ChartSeries::kMarker], QStringLiteral("value"), QStringLiteral("marker"),
                QString());
    if (!markers.datasets.empty())
        groups.push_back(std::move(markers));

    if (const std::optional<SSlotPair> pair = data.measuredPair(); pair && !derivedChannels[0].empty()) {
        GroupPlan derived;
        derived.name = QStringLiteral("derived");
        derived.attributes.push_back({QStringLiteral("input_slot"), pair->input + 1});
        derived.attributes.push_back({QStringLiteral("output_slot"), pair->output + 1});
        // All three share the input slot's times.
        planChannel(derived, derivedChannels[0], QStringLiteral("efficiency"), QStringLiteral("efficiency"),
                    QStringLiteral("%"));
        planChannel(derived, derivedChannels[1], QStringLiteral("speed_ratio"), QStringLiteral("speed ratio"),
                    QStringLiteral("1"));
        planChannel(derived, derivedChannels[2], QStringLiteral("torque_ratio"),
                    QStringLiteral("torque ratio"), QStringLiteral("1"));
        groups.push_back(std::move(derived));
    }
    return groups;
}

void writeSensor(Hdf5Image& image, Hdf5Image::Id parent, const SSensorInfo& s) {
    const Hdf5Image::Id g = image.group(parent, QStringLiteral("sensor"));
    // The record's fields under their own names, in record order, in the record's own types.
    image.attribute(g, QStringLiteral("SensorID"), s.SensorID);
    image.attribute(g, QStringLiteral("RatedValue"), s.RatedValue);
    image.attribute(g, QStringLiteral("AdcFullScale"), s.AdcFullScale);
    image.attribute(g, QStringLiteral("TypeName"), s.typeName());
    image.attribute(g, QStringLiteral("WorksNumber"), s.WorksNumber);
    image.attribute(g, QStringLiteral("MaxSpeed"), s.MaxSpeed);
    image.attribute(g, QStringLiteral("AccuracyClass"), s.AccuracyClass);
    image.attribute(g, QStringLiteral("Coefficient"), s.Coefficient);
    image.attribute(g, QStringLiteral("FactoryCoefficient"), s.FactoryCoefficient);
    image.attribute(g, QStringLiteral("FactoryZero"), s.FactoryZero);
    image.attribute(g, QStringLiteral("ZeroOffset"), s.ZeroOffset);
    image.attribute(g, QStringLiteral("TempCompensation"), s.TempCompensation);
    image.attribute(g, QStringLiteral("TempCoefGain"), s.TempCoefGain);
    image.attribute(g, QStringLiteral("TempCoefZero"), s.TempCoefZero);
    image.attribute(g, QStringLiteral("AuxTemperature"), s.AuxTemperature);
    image.attribute(g, QStringLiteral("RefTemperature"), s.RefTemperature);
    image.attribute(g, QStringLiteral("ToothCount"), s.ToothCount);
    image.attribute(g, QStringLiteral("SpeedMeasureTime"), s.SpeedMeasureTime);
    image.attribute(g, QStringLiteral("UnitScale"), s.UnitScale);
    image.attribute(g, QStringLiteral("NonRotating"), s.NonRotating);
    image.attribute(g, QStringLiteral("ForceSensor"), s.ForceSensor);
    image.attribute(g, QStringLiteral("Title"), s.title());
    image.attribute(g, QStringLiteral("QuantityName"), s.quantityName());
    image.attribute(g, QStringLiteral("UnitText"), s.unitText());
}

void writeExperiment(Hdf5Image& image, const SExperimentData& data, const Hdf5Extras& extras) {
    const Hdf5Image::Id root = image.root();
    image.attribute(root, QStringLiteral("format"), QStringLiteral("Momentrix experiment"));
    image.attribute(root, QStringLiteral("format_version"), kLayoutVersion);
    image.attribute(root, QStringLiteral("program"), QStringLiteral("Momentrix"));
    image.attribute(root, QStringLiteral("program_version"), GetFileVersionText());
    // The data file holds the start as local days since 1899-12-30; both forms are kept, the text
    // for people and tools, the number exactly as held.
    const QDateTime start = FromOleDate(data.header.StartTime);
    if (start.isValid())
        image.attribute(root, QStringLiteral("start_time"), start.toString(Qt::ISODate));
    image.attribute(root, QStringLiteral("start_time_ole"), data.header.StartTime);
    image.attribute(root, QStringLiteral("sample_interval"), data.header.SampleInterval);
    image.attribute(root, QStringLiteral("data_file_version"), data.header.Version);
    if (extras.averagingSeconds)
        image.attribute(root, QStringLiteral("averaging"), *extras.averagingSeconds);
    if (extras.filterCode) {
        image.attribute(root, QStringLiteral("filter"), Hdf5FilterName(*extras.filterCode));
        image.attribute(root, QStringLiteral("filter_code"), *extras.filterCode);
    }
}

} // namespace

QString Hdf5FilterName(std::int32_t code) {
    switch (code) {
    case 1:
        return QStringLiteral("1000 Hz");
    case 2:
        return QStringLiteral("100 Hz");
    case 3:
        return QStringLiteral("none");
    default:
        return QStringLiteral("code %1").arg(code);
    }
}

CExpected<QByteArray> Hdf5FileImage(const SExperimentData& data, const Hdf5Extras& extras,
                                    const Hdf5Progress& progress) {
    try {
        SSensorInfo fallback;
        CSensorParams::SetDefaults(fallback);
        const std::array<CSeriesData, 3> derived = derivedSeries(data);
        const std::vector<GroupPlan> groups = plan(data, derived, fallback);
        qint64 total = 0;
        for (const GroupPlan& group : groups)
            for (const DatasetPlan& d : group.datasets)
                total += static_cast<qint64>(d.series->count());

        Hdf5Image image;
        writeExperiment(image, data, extras);
        qint64 done = 0;
        for (const GroupPlan& group : groups) {
            const Hdf5Image::Id g = image.group(image.root(), group.name);
            for (const auto& [name, value] : group.attributes)
                image.attribute(g, name, value);
            if (group.sensor)
                writeSensor(image, g, *group.sensor);
            for (const DatasetPlan& d : group.datasets) {
                const CSeriesData& s = *d.series;
                const Hdf5Image::Id dataset = image.floatDataset(
                    g, d.name, s.count(),
                    d.times ? Hdf5Image::ValueAt([&s](std::size_t i) { return s.x(i); })
                            : Hdf5Image::ValueAt([&s](std::size_t i) { return s.y(i); }),
                    [&](std::size_t written) {
                        return !progress || progress(done + static_cast<qint64>(written), total);
                    });
                done += static_cast<qint64>(s.count());
                image.attribute(dataset, QStringLiteral("quantity"), d.quantity);
                image.attribute(dataset, QStringLiteral("units"), d.units);
                if (!d.times) {
                    image.attribute(dataset, QStringLiteral("title"), d.title);
                    image.attribute(dataset, QStringLiteral("time"), d.timeName);
                }
            }
        }
        return image.bytes();
    } catch (const std::bad_alloc&) {
        return SError{QStringLiteral("out of memory")};
    }
}

CStatus ExportHdf5(const QString& path, const SExperimentData& data, const Hdf5Extras& extras,
                   const Hdf5Progress& progress) {
    // The target is checked and the temporary made before the image: an unwritable folder or a
    // refused link is reported before the work.
    CExpected<CAtomicSave> save = CAtomicSave::begin(path);
    if (!save)
        return SError{save.error()};
    const CExpected<QByteArray> image = Hdf5FileImage(data, extras, progress);
    if (!image)
        return SError{image.error()};
    return save->commit([&](QIODevice& out) {
        // A write the system cut short (a full disk) is tried again for the rest, which then fails
        // with the system's reason, so the error says why rather than only that it failed.
        const char* at = image->constData();
        qint64 left = image->size();
        while (left > 0) {
            const qint64 n = out.write(at, left);
            if (n <= 0)
                return false;
            at += n;
            left -= n;
        }
        return true;
    });
}
