/*
 * Translates lab messages between C++ values and compact JSON, with an encoder and a strict reader
 * for each kind. Encoders send a value JSON cannot hold, such as NaN, as null, and the readers
 * turn it back into NaN or the "no temperature" mark. Each reader first passes the payload through
 * ObjectOf, then takes fields with TextOf, CountOf, RealOf and FloatOf, which check type and
 * range, and builds its result from what passed. The keys are plain text on both sides, so a key
 * changed in an encoder has to change in its reader too.
 */
#include "core/lab/labmessages.h"

#include "core/platform/oledate.h"
#include "core/sensors/sensortext.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// Units of the experiment: the record's unit for torque, the power unit one above its scale (milli
// torque units give milliwatts), as the window's axes say.
QJsonObject UnitsOf(const std::optional<SSensorInfo>& sensor) {
    static const char* const kPower[] = {"мВт", "Вт", "кВт"};
    // A missing sensor or a scale outside 0 to 2 counts as 1, which keeps the index inside kPower
    // and gives watts. That fits the newton metres used below when there is no sensor.
    const int scale = sensor && sensor->UnitScale >= 0 && sensor->UnitScale <= 2 ? sensor->UnitScale : 1;
    return QJsonObject{{QStringLiteral("torque"), sensor ? sensor->unitText() : QStringLiteral("Нм")},
                       {QStringLiteral("quantity"), sensor ? sensor->quantityName() : QString()},
                       {QStringLiteral("speed"), QStringLiteral("об/мин")},
                       {QStringLiteral("power"), QString::fromUtf8(kPower[scale])},
                       {QStringLiteral("temperature"), QStringLiteral("°C")}};
}

// Single-precision values go out as their shortest text, which reads back as the same float.
QJsonValue FloatValue(float value) {
    // JSON has no NaN or infinity, so these go out as null, which FloatOf reads back as NaN.
    if (!std::isfinite(value))
        return QJsonValue(QJsonValue::Null);
    // Widening 0.1f directly would print 0.10000000149011612. Going through its text "0.1" sends
    // 0.1, which still converts to the same float.
    return FloatText(value).toDouble();
}

// QJsonObject keeps its keys sorted, so the order of insertion in the encoders does not show in
// the payload.
QByteArray Compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The binary record travels as Base64 text, so RecordFrom can rebuild it byte for byte instead of
// from the separate fields.
QJsonValue RecordValue(const SSensorInfo& record) {
    const auto bytes = record.encode();
    return QString::fromLatin1(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64());
}

// Takes back what RecordValue wrote. By default Qt skips characters that are not Base64, so the
// abort option is needed to refuse a damaged text.
std::optional<SSensorInfo> RecordFrom(const QJsonValue& value) {
    if (!value.isString())
        return std::nullopt;
    const auto decoded =
        QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The span below has a fixed length and reads exactly kSize bytes, so a shorter or longer
    // record has to be refused before it is built.
    if (!decoded || decoded.decoded.size() != static_cast<qsizetype>(SSensorInfo::kSize))
        return std::nullopt;
    return SSensorInfo::decode(
        std::span<const char, SSensorInfo::kSize>(decoded.decoded.constData(), SSensorInfo::kSize));
}

// The common gate of the readers. The size is checked before the payload is copied and parsed, so
// an oversized message costs nothing more. An empty payload fails to parse, and a top-level array
// is refused as well.
std::optional<QJsonObject> ObjectOf(QByteArrayView payload) {
    if (payload.size() > kMaxLabPayload)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(payload.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// A short text (a name, a version), nullopt when it is missing, not a text or too long.
std::optional<QString> TextOf(const QJsonObject& object, const char* key, qsizetype maxLength = 128) {
    // A missing key gives an undefined value, which is not a string, so absent and wrongly typed
    // fields end the same way. The length is counted in UTF-16 units.
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString() || value.toString().size() > maxLength)
        return std::nullopt;
    return value.toString();
}

// A count or a position: a whole number from 0 to 2^53, where doubles are still exact.
std::optional<std::uint64_t> CountOf(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // Written as a negated range so that a NaN would fail it too. The floor test refuses
    // fractions: 3 passes, 2.5 does not. After both tests the cast below is exact.
    if (!(d >= 0 && d <= 9007199254740992.0) || d != std::floor(d))
        return std::nullopt;
    return static_cast<std::uint64_t>(d);
}

// Stricter than FloatOf: null is refused, because the start and the time of a reading have no "not
// finite" form on the wire.
std::optional<double> RealOf(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

// A float field; null (a value that was not finite) reads as NaN.
std::optional<float> FloatOf(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    // Only an explicit null means NaN. A missing key is undefined rather than null, so it falls to
    // the next test and is refused.
    if (value.isNull())
        return std::nanf("");
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // The limit is the largest float. Converting a larger double, such as 1e39, to float is
    // undefined behaviour, so it is refused before the cast.
    if (std::isfinite(d) && std::fabs(d) > 3.4028234663852886e38)
        return std::nullopt;
    return static_cast<float>(d);
}

} // namespace

// An invalid start still gives a usable name, "unknown", though all such experiments then share
// it.
QString LabExperimentName(double oleStart) {
    const QDateTime start = FromOleDate(oleStart);
    return start.isValid() ? start.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
                           : QStringLiteral("unknown");
}

// The version goes out only with "online". The offline form also serves as the will, which is
// handed to the broker before the connection exists. An empty program is left out, and the reader
// turns the missing key back into an empty text.
QByteArray EncodeLabStatus(const SLabStatus& status) {
    QJsonObject object{
        {QStringLiteral("state"), status.online ? QStringLiteral("online") : QStringLiteral("offline")}};
    if (status.online)
        object.insert(QStringLiteral("version"), status.version);
    if (!status.program.isEmpty())
        object.insert(QStringLiteral("program"), status.program);
    return Compact(object);
}

// The Base64 record is the complete data and the only part ParseLabSensor reads. The named fields
// beside it repeat its contents for listeners that do not know the binary layout.
QByteArray EncodeLabSensor(int slot, const SSensorInfo& record) {
    QJsonObject object{{QStringLiteral("slot"), slot}, {QStringLiteral("record"), RecordValue(record)}};
    for (const SSensorField& field : SensorFields(record)) {
        const QVariant& v = field.value;
        if (v.typeId() == QMetaType::Float)
            object.insert(field.name, FloatValue(v.value<float>()));
        else if (v.typeId() == QMetaType::QString)
            object.insert(field.name, v.toString());
        else if (v.typeId() == QMetaType::UInt)
            object.insert(field.name, static_cast<qint64>(v.toUInt()));
        else
            object.insert(field.name, v.toInt());
    }
    return Compact(object);
}

// The visitor needs an overload for every alternative of SLabEvent, so an event added to the
// variant does not compile until it is encoded here. ParseLabEvent has no such check and must be
// extended by hand.
QByteArray EncodeLabEvent(const SLabEvent& event) {
    struct Encode {
        QJsonObject operator()(const SLabStarted& e) const {
            const SLabExperiment& x = e.experiment;
            QJsonArray titles;
            for (const QString& title : x.titles)
                titles.append(title);
            QJsonObject object{{QStringLiteral("event"), QStringLiteral("started")},
                               {QStringLiteral("start"), e.start},
                               {QStringLiteral("oleStart"), x.header.StartTime},
                               {QStringLiteral("fileVersion"), x.header.Version},
                               {QStringLiteral("sampleInterval"), FloatValue(x.header.SampleInterval)},
                               {QStringLiteral("settings"),
                                QJsonObject{{QStringLiteral("averaging"), FloatValue(x.averaging)},
                                            {QStringLiteral("filter"), x.filter},
                                            {QStringLiteral("negativePower"), x.negativePower}}},
                               {QStringLiteral("units"), UnitsOf(x.sensor)},
                               {QStringLiteral("titles"), titles}};
            // Left out entirely when there is no sensor. The reader takes an absent key as "no
            // sensor" but refuses the message when the key is there and its record is bad.
            if (x.sensor)
                object.insert(QStringLiteral("sensor"), RecordValue(*x.sensor));
            return object;
        }
        QJsonObject operator()(const SLabStopped& e) const {
            // Counts and positions go out as doubles, which hold whole numbers exactly up to 2^53,
            // the same bound CountOf accepts.
            return {{QStringLiteral("event"), QStringLiteral("stopped")},
                    {QStringLiteral("start"), e.start},
                    {QStringLiteral("readings"), static_cast<double>(e.readings)}};
        }
        QJsonObject operator()(const SLabSaved& e) const {
            return {{QStringLiteral("event"), QStringLiteral("saved")},
                    {QStringLiteral("start"), e.start},
                    {QStringLiteral("file"), e.file},
                    {QStringLiteral("sha256"), e.sha256}};
        }
        QJsonObject operator()(const SLabLost& e) const {
            return {{QStringLiteral("event"), QStringLiteral("lost")},
                    {QStringLiteral("start"), e.start},
                    {QStringLiteral("from"), static_cast<double>(e.from)},
                    {QStringLiteral("count"), static_cast<double>(e.count)}};
        }
    };
    return Compact(std::visit(Encode{}, event));
}

QByteArray EncodeLabReading(const SLabReading& r) {
    const SLiveReading& v = r.values;
    // The self-comparison is false only for NaN. NaN and the -50 mark both go out as null, and
    // ParseLabReading turns null back into -50, so the mark itself never appears on the wire.
    const bool hasTemperature = v.temperature == v.temperature && v.temperature != -50.0f;
    return Compact(QJsonObject{{QStringLiteral("start"), r.start},
                               {QStringLiteral("seq"), static_cast<double>(r.seq)},
                               {QStringLiteral("slot"), v.slot},
                               {QStringLiteral("time"), v.time},
                               {QStringLiteral("torque"), FloatValue(v.torque)},
                               {QStringLiteral("speed"), FloatValue(v.speed)},
                               {QStringLiteral("power"), FloatValue(v.power)},
                               {QStringLiteral("temperature"),
                                hasTemperature ? FloatValue(v.temperature) : QJsonValue(QJsonValue::Null)}});
}

std::optional<SLabStatus> ParseLabStatus(QByteArrayView payload) {
    const auto object = ObjectOf(payload);
    if (!object)
        return std::nullopt;
    const auto state = TextOf(*object, "state");
    // A state other than the two known words makes the whole message invalid, rather than being
    // read as offline.
    if (!state || (*state != QLatin1String("online") && *state != QLatin1String("offline")))
        return std::nullopt;
    SLabStatus status;
    status.online = *state == QLatin1String("online");
    // Version and program are optional: missing, wrongly typed or overlong ones read as empty and
    // do not spoil the status.
    status.version = TextOf(*object, "version").value_or(QString());
    status.program = TextOf(*object, "program").value_or(QString());
    return status;
}

std::optional<SSensorInfo> ParseLabSensor(QByteArrayView payload) {
    const auto object = ObjectOf(payload);
    if (!object)
        return std::nullopt;
    // The slot and the readable fields of the payload are ignored here, so a disagreement between
    // them and the record goes unnoticed.
    return RecordFrom(object->value(QStringLiteral("record")));
}

std::optional<SLabEvent> ParseLabEvent(QByteArrayView payload) {
    const auto object = ObjectOf(payload);
    if (!object)
        return std::nullopt;
    // Each event needs its kind and the name of its experiment. The kind then decides which
    // further fields are required, and an unknown kind ends as nullopt at the bottom.
    const auto event = TextOf(*object, "event");
    const auto start = TextOf(*object, "start");
    if (!event || !start)
        return std::nullopt;
    if (*event == QLatin1String("started")) {
        SLabStarted started;
        started.start = *start;
        SLabExperiment& x = started.experiment;
        const auto ole = RealOf(*object, "oleStart");
        const QJsonValue version = object->value(QStringLiteral("fileVersion"));
        const auto interval = FloatOf(*object, "sampleInterval");
        // A missing or wrongly typed "settings" becomes an empty object, so its averaging and
        // filter then fail the check below. A missing "titles" likewise becomes an empty array of
        // the wrong size.
        const QJsonObject settings = object->value(QStringLiteral("settings")).toObject();
        const auto averaging = FloatOf(settings, "averaging");
        const QJsonValue filter = settings.value(QStringLiteral("filter"));
        const QJsonArray titles = object->value(QStringLiteral("titles")).toArray();
        // Version and filter must be whole and within 2147483647 either way, or their casts to 32
        // bits below would be undefined. The number of titles must match exactly, because they are
        // copied into a fixed array by the same index.
        if (!ole || !version.isDouble() || version.toDouble() != std::floor(version.toDouble()) ||
            std::fabs(version.toDouble()) > 2147483647.0 || !interval || !averaging || !filter.isDouble() ||
            filter.toDouble() != std::floor(filter.toDouble()) ||
            std::fabs(filter.toDouble()) > 2147483647.0 || titles.size() != ChartSeries::kCount)
            return std::nullopt;
        x.header.StartTime = *ole;
        x.header.Version = static_cast<std::int32_t>(version.toDouble());
        x.header.SampleInterval = *interval;
        x.averaging = *averaging;
        x.filter = static_cast<std::int32_t>(filter.toDouble());
        // The one lenient setting: missing or not a boolean, it reads as false.
        x.negativePower = settings.value(QStringLiteral("negativePower")).toBool();
        for (qsizetype i = 0; i < titles.size(); ++i) {
            if (!titles[i].isString() || titles[i].toString().size() > 64)
                return std::nullopt;
            x.titles[static_cast<std::size_t>(i)] = titles[i].toString();
        }
        // Presence is tested apart from validity, so that a damaged record is not mistaken for an
        // experiment without a sensor.
        if (object->contains(QStringLiteral("sensor"))) {
            x.sensor = RecordFrom(object->value(QStringLiteral("sensor")));
            if (!x.sensor)
                return std::nullopt;
        }
        return started;
    }
    if (*event == QLatin1String("stopped")) {
        const auto readings = CountOf(*object, "readings");
        if (!readings)
            return std::nullopt;
        return SLabStopped{*start, *readings};
    }
    if (*event == QLatin1String("saved")) {
        const auto file = TextOf(*object, "file", 1024);
        // 64 is the length of a SHA-256 in hex. Shorter texts pass, including the empty one the
        // publisher sends when it could not read the file.
        const auto sha = TextOf(*object, "sha256", 64);
        if (!file || !sha)
            return std::nullopt;
        return SLabSaved{*start, *file, *sha};
    }
    if (*event == QLatin1String("lost")) {
        // Both values are at most 2^53, so adding them cannot overflow 64 bits.
        const auto from = CountOf(*object, "from");
        const auto count = CountOf(*object, "count");
        if (!from || !count)
            return std::nullopt;
        return SLabLost{*start, *from, *count};
    }
    return std::nullopt;
}

std::optional<SLabReading> ParseLabReading(QByteArrayView payload) {
    const auto object = ObjectOf(payload);
    if (!object)
        return std::nullopt;
    const auto start = TextOf(*object, "start");
    const auto seq = CountOf(*object, "seq");
    const auto slot = CountOf(*object, "slot");
    const auto time = RealOf(*object, "time");
    const auto torque = FloatOf(*object, "torque");
    const auto speed = FloatOf(*object, "speed");
    const auto power = FloatOf(*object, "power");
    const auto temperature = FloatOf(*object, "temperature");
    // Presence is tested before the slot is dereferenced. Slots run from 0 to 3. Torque, speed,
    // power and temperature may be null on the wire, but the time may not.
    if (!start || !seq || !slot || *slot > 3 || !time || !torque || !speed || !power || !temperature)
        return std::nullopt;
    SLabReading r;
    r.start = *start;
    r.seq = *seq;
    r.values.slot = static_cast<int>(*slot);
    r.values.time = *time;
    r.values.torque = *torque;
    r.values.speed = *speed;
    r.values.power = *power;
    // Restores the -50 that EncodeLabReading sent as null, so listeners get the same mark the
    // bench uses.
    r.values.temperature = std::isnan(*temperature) ? -50.0f : *temperature;
    return r;
}
