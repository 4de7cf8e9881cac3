/*
 * Finds the record that describes a sensor id, and reads, writes and builds such records. A lookup
 * tries the sensor files in the program directory, then the table loaded from sensors.dat, then
 * the digits of the id, and ends with default values. Query and Lookup share that order through
 * lookupInOrder and differ in how they use a table entry: Lookup also writes it out as a sensor
 * file. Reading a sensor file or building a record from digits also changes the shared
 * CurrentUnits(), so the order of these calls decides which units remain.
 */
#include "core/sensors/sensorparams.h"

#include "core/platform/cp1251.h"
#include "core/platform/programdir.h"
#include "core/platform/readfile.h"
#include "core/platform/savefile.h"
#include "core/sensors/currentunits.h"
#include "core/sensors/sensorfilename.h"
#include "core/sensors/sensorlog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

struct SIdDigits {
    std::int32_t V, M, H, T;
};

// Id 2412 gives V 0, M 2, H 4 and T 1. V is not reduced to one digit, so ids from 30000 on give 3
// or more. For an id that is not negative, M and H stay within 0 to 9, as the array lookups in
// DecodeId require.
SIdDigits digitsOf(std::int32_t id) {
    return {id / 10000, (id % 10000) / 1000, (id % 1000) / 100, (id % 100) / 10};
}

// kMultiplier and kTeeth are indexed by M, kMantissa by H. Id 2412 gives 2.5 * 1000 = 2500 and one
// tooth.
constexpr std::array<double, 10> kMultiplier = {10, 100, 1000, 10000, 10, 100, 1000, 10000, 0.1, 1};
constexpr std::array<std::int16_t, 10> kTeeth = {1, 1, 1, 1, 20, 20, 20, 20, 1, 1};
constexpr std::array<double, 10> kMantissa = {0, 1, 1.5, 2, 2.5, 3, 4, 5, 6, 8};

void setCurrentUnits(const SSensorInfo& record) {
    CurrentUnits() = {record.quantityName(), record.unitText(), record.UnitScale};
}

float coefficientOf(float ratedValue, std::uint32_t adcFullScale) {
    return static_cast<float>(static_cast<long double>(ratedValue) / static_cast<long double>(adcFullScale));
}

} // namespace

QString SSensorIdInfo::modelName() const {
    return ReadFixedText(ModelName);
}

QString LookupStoreName(LookupStore store) {
    switch (store) {
    case LookupStore::SensorFile:
        return QStringLiteral("sensor file");
    case LookupStore::Table:
        return QStringLiteral("table");
    case LookupStore::Decoded:
        return QStringLiteral("decoded");
    case LookupStore::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

// Gives nullopt only when the file cannot be opened. Content of an unknown size returns into
// unchanged; a caller that must tell this apart passes recognised, which is set only once the file
// is open.
std::optional<SSensorInfo> ReadSensorFileAt(const QString& path, const SSensorInfo& into, bool* recognised) {
    // A FIFO or a device under a ".p" name is no sensor file. Of a longer file only the record's
    // bytes are read, as ever.
    const CExpected<std::unique_ptr<QFile>> file = OpenRegularFile(path);
    if (!file) {
        if (QFileInfo::exists(path))
            qCWarning(lcSensors).noquote() << "cannot read the sensor file" << path << ":" << file.error();
        return std::nullopt;
    }
    const QByteArray bytes = (*file)->read(SSensorInfo::kSize);
    std::optional<SSensorInfo> decoded =
        SSensorInfo::decodeSensorFile(std::span<const char>(bytes.constData(), bytes.size()), into);
    if (recognised)
        *recognised = decoded.has_value();
    return decoded ? decoded : into;
}

CSensorParams::CSensorParams(const SUnitWords& words) : m_words(words) {
    LoadTable(QStringLiteral("sensors.dat"));
}

// A file that cannot be opened, or whose length fits neither record size, returns 0 before the
// table is touched, so its earlier contents and m_count stay.
int CSensorParams::LoadTable(const QString& fileName) {
    // Whatever the file's length, no more than kTableSlots records are read from it.
    // The factory table is read-only program data: an installation keeps it in its shared folder.
    const QString path = ProgramDataFile(fileName);
    const CExpected<std::unique_ptr<QFile>> opened = OpenRegularFile(path);
    if (!opened) {
        if (QFileInfo::exists(path))
            qCWarning(lcSensors).noquote() << "cannot read" << fileName << ":" << opened.error();
        return 0;
    }
    QFile& file = **opened;
    const qint64 length = file.size();
    std::size_t recordSize = 0;
    // 88 is tested first: a length fitting both (4664 bytes) is the older layout.
    if (length % SSensorInfo::kSize88 == 0)
        recordSize = SSensorInfo::kSize88;
    else if (length % SSensorInfo::kSize == 0)
        recordSize = SSensorInfo::kSize;
    else
        return 0;
    qint64 records = length / static_cast<qint64>(recordSize);
    if (records > kTableSlots) {
        qCWarning(lcSensors) << fileName << "holds" << records << "records; only the first" << kTableSlots
                             << "are used";
        records = kTableSlots;
    }
    const QByteArray bytes = file.read(records * static_cast<qint64>(recordSize));
    // Only whole records that were really read count, even if the read returns less than was asked
    // for.
    const qint64 complete = bytes.size() / static_cast<qint64>(recordSize);
    m_table.fill(SSensorInfo{});
    for (qint64 i = 0; i < complete; ++i) {
        const char* at = bytes.constData() + i * static_cast<qint64>(recordSize);
        auto& slot = m_table[static_cast<std::size_t>(i)];
        if (recordSize == SSensorInfo::kSize88)
            slot = SSensorInfo::decodeTableRecord88(
                std::span<const char, SSensorInfo::kSize88>(at, SSensorInfo::kSize88));
        else
            slot = SSensorInfo::decode(std::span<const char, SSensorInfo::kSize>(at, SSensorInfo::kSize));
    }
    m_count = static_cast<int>(complete);
    return m_count;
}

// True means the file was opened; if its size is not recognised, record keeps its values. On false
// neither record nor the current units change.
bool CSensorParams::ReadSensorFile(const QString& fileName, SSensorInfo& record) const {
    const std::optional<SSensorInfo> read = ReadSensorFileAt(QDir(ProgramDir()).filePath(fileName), record);
    if (!read)
        return false;
    record = *read;
    setCurrentUnits(record);
    return true;
}

// The file name is built from the type name, rated value and id, so changing one of them can lead
// to a different file. The 212-byte layout is written whatever layout the record came from.
CStatus CSensorParams::WriteSensorFile(const SSensorInfo& record) const {
    const auto bytes = record.encode();
    const QString path = ProgramFile(SensorFileName(record) + QStringLiteral(".p"));
    CStatus saved = SaveBytesAtomically(path, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!saved)
        qCWarning(lcSensors) << "cannot write the sensor file" << path << ":" << saved.error();
    return saved;
}

bool CSensorParams::ExportTableEntry(std::int32_t id) const {
    for (int i = 0; i < m_count; ++i) {
        if (m_table[static_cast<std::size_t>(i)].SensorID == id)
            return static_cast<bool>(WriteSensorFile(m_table[static_cast<std::size_t>(i)]));
    }
    return false;
}

void CSensorParams::SetDefaults(SSensorInfo& record) {
    record = SSensorInfo{};
    record.RatedValue = 1000.0f;
    record.AdcFullScale = 3837;
    record.setTypeName(QStringLiteral("Unknown"));
    record.AccuracyClass = 0.1f;
    record.Coefficient = coefficientOf(record.RatedValue, record.AdcFullScale);
    record.FactoryCoefficient = record.Coefficient;
    record.TempCoefGain = 0.00044f;
    record.AuxTemperature = 20.0f;
    record.RefTemperature = 20.0f;
    record.ToothCount = 1;
    record.SpeedMeasureTime = 2.0f;
}

// Matches the id stored inside each file, not the file's name. The listing is unsorted, so with
// two files for one id either may win. record changes only on a match. Callers accept only results
// of at least 1, so a lower id does not count as found.
std::int32_t CSensorParams::FindSensorFile(std::int32_t id, SSensorInfo& record) const {
    const QDir dir(ProgramDir(), QStringLiteral("*.p"), QDir::Unsorted,
                   QDir::Files | QDir::Hidden | QDir::System);
    SSensorInfo scratch;
    for (const QString& name : dir.entryList()) {
        if (ReadSensorFile(name, scratch) && scratch.SensorID == id) {
            // The scan stops here, so the current units left behind are those of the matching
            // file, the last one read.
            record = scratch;
            return id;
        }
    }
    return -1;
}

bool CSensorParams::lookupInOrder(
    std::int32_t id, SSensorInfo& record, LookupStore* answeredBy,
    const std::function<bool(const SSensorInfo& entry, SSensorInfo& record)>& fromTable) const {
    auto answer = [answeredBy](LookupStore store) {
        if (answeredBy)
            *answeredBy = store;
    };
    if (FindSensorFile(id, record) >= 1) {
        answer(LookupStore::SensorFile);
        return true;
    }
    for (int i = 0; i < m_count; ++i) {
        const SSensorInfo& entry = m_table[static_cast<std::size_t>(i)];
        if (entry.SensorID != id)
            continue;
        if (fromTable(entry, record)) {
            answer(LookupStore::Table);
            return true;
        }
        break;
    }
    SSensorIdInfo decoded;
    if (DecodeId(id, decoded)) {
        BuildFromId(decoded, record);
        answer(LookupStore::Decoded);
        return true;
    }
    // The result is false, yet record is still filled: the defaults plus the id asked for.
    SetDefaults(record);
    record.SensorID = id;
    answer(LookupStore::Unknown);
    return false;
}

bool CSensorParams::Query(std::int32_t id, SSensorInfo& record, LookupStore* answeredBy) const {
    return lookupInOrder(id, record, answeredBy, [id](const SSensorInfo& entry, SSensorInfo& found) {
        // A zero-filled table slot has SensorID 0 and would otherwise answer a query for id 0.
        if (id < 1)
            return false;
        found = entry;
        return true;
    });
}

bool CSensorParams::Lookup(std::int32_t id, SSensorInfo& record, LookupStore* answeredBy) const {
    return lookupInOrder(id, record, answeredBy, [this, id](const SSensorInfo& entry, SSensorInfo& found) {
        // Reading the copy back through FindSensorFile also sets the current units, which the
        // fallback below has to do itself.
        if (WriteSensorFile(entry) && FindSensorFile(id, found) >= 1)
            return true;
        // The copy could not be written (read-only folder) or read back: the table still knows the
        // sensor, so it is used as it is rather than falling back to what the digits say.
        if (id < 1)
            return false;
        found = entry;
        setCurrentUnits(found);
        return true;
    });
}

// Id 2412 becomes model РВ31, works number 12, rated value 2500, speed time 2 and one tooth.
// decoded is cleared first, so a refused id leaves it blank.
bool CSensorParams::DecodeId(std::int32_t id, SSensorIdInfo& decoded) {
    decoded = SSensorIdInfo{};
    if (id <= 0)
        return false;
    const SIdDigits d = digitsOf(id);
    QString model;
    switch (d.V) {
    case 0:
        model = d.T <= 4 ? QStringLiteral("РВ31") : QStringLiteral("ЛФ");
        break;
    case 1:
        model = QStringLiteral("Q63");
        break;
    case 2:
        model = QStringLiteral("R58X");
        break;
    default:
        return false;
    }
    // H picks the mantissa and entry 0 is 0, so an id such as 2012 would get a rated value of
    // zero.
    if (d.H == 0)
        return false;
    WriteFixedText(decoded.ModelName, model);
    decoded.WorksNumber = static_cast<std::int16_t>(id % 100);
    // Fits in 16 bits because the switch lets through only V 0 to 2, hence ids up to 29999.
    decoded.SensorID = static_cast<std::int16_t>(id);
    decoded.RatedValue = static_cast<float>(kMantissa[static_cast<std::size_t>(d.H)] *
                                            kMultiplier[static_cast<std::size_t>(d.M)]);
    decoded.SpeedMeasureTime = d.T == 7 ? 8.0f : d.T == 9 ? 16.0f : 2.0f;
    decoded.ToothCount = kTeeth[static_cast<std::size_t>(d.M)];
    return true;
}

void CSensorParams::BuildFromId(const SSensorIdInfo& decoded, SSensorInfo& record) const {
    BuildFromId(decoded, record, m_words);
}

void CSensorParams::BuildFromId(const SSensorIdInfo& decoded, SSensorInfo& record, const SUnitWords& words) {
    SetDefaults(record);
    record.SensorID = decoded.SensorID;
    record.WorksNumber = decoded.WorksNumber;
    record.RatedValue = decoded.RatedValue;
    record.ToothCount = decoded.ToothCount;
    record.SpeedMeasureTime = decoded.SpeedMeasureTime;
    record.MaxSpeed = 10000;
    // The coefficient from SetDefaults belongs to a rated value of 1000, so it is worked out
    // again: for 2500 it is 2500 / 3837, about 0.6516.
    record.Coefficient = coefficientOf(record.RatedValue, record.AdcFullScale);
    record.FactoryCoefficient = record.Coefficient;
    // The copy below has no bound of its own, so ModelName must not be longer than TypeName. The
    // last byte is then set to zero to keep the text terminated.
    record.TypeName.fill('\0');
    std::copy(decoded.ModelName.begin(), decoded.ModelName.end(), record.TypeName.begin());
    record.TypeName.back() = '\0';

    const SIdDigits d = digitsOf(decoded.SensorID);
    record.NonRotating = d.V == 0 ? 1 : 0;
    QString title = QString::fromUtf8(kTorqueTitle);
    QString quantity = QString::fromUtf8(kTorqueQuantity);
    QString unit = QString::fromUtf8(kTorqueUnit);
    // Uses the same split as DecodeId, where V 0 gives РВ31 for T up to 4 and ЛФ from 5 on.
    if (record.NonRotating == 1 && d.T >= 5) {
        record.ForceSensor = 1;
        title = QStringLiteral("Датчик силы");
        quantity = QStringLiteral("Сила");
        unit = QStringLiteral("Н");
    }
    // M also picks the unit prefix. Id 3412 has M 3, so it gets the kilo word before Нм and
    // UnitScale 2; id 8412 has M 8 and gets the milli word and UnitScale 0.
    if (d.M == 3 || d.M == 7) {
        unit = words.UnitKiloText + unit;
        record.UnitScale = 2;
    } else if (d.M == 8 || d.M == 9) {
        unit = words.UnitMilliText + unit;
        record.UnitScale = 0;
    } else {
        record.UnitScale = 1;
    }
    record.setTitle(title);
    record.setQuantityName(quantity);
    record.setUnitText(unit);
    // Comes last because it copies the quantity, unit and scale set just above.
    setCurrentUnits(record);
}
