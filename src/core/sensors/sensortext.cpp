/*
 * Converts sensor records to text and back, with one table pairing each field name with the member
 * it stands for. SensorFields walks that table to read a record and FormatSensorText prints the
 * result. ParseSensorTable looks names up in the same table and lets setField check and store each
 * value. A field added to the table is therefore both printed and parsed, without changes
 * elsewhere unless its member has a new type.
 */
#include "core/sensors/sensortext.h"

#include "core/platform/cp1251.h"
#include "core/sensors/sensorparams.h"

#include <QSet>
#include <QStringList>

#include <charconv>
#include <cmath>
#include <variant>

namespace {

// Text members go through a getter and setter pair instead of a plain member pointer. The width
// counts bytes including the terminating zero, so the longest text accepted is width - 1.
struct STextAccess {
    QString (SSensorInfo::*get)() const;
    void (SSensorInfo::*set)(const QString&);
    std::size_t width;
};

using Access = std::variant<std::int32_t SSensorInfo::*, std::uint32_t SSensorInfo::*, float SSensorInfo::*,
                            std::uint8_t SSensorInfo::*, STextAccess>;

struct SFieldEntry {
    const char* name;
    Access access;
};

// The row order is the order SensorFields reports. The array size must match the rows: an extra
// row does not compile, while a missing one leaves an entry with a null name.
const std::array<SFieldEntry, 24>& fieldTable() {
    static const std::array<SFieldEntry, 24> table = {{
        {"SensorID", &SSensorInfo::SensorID},
        {"RatedValue", &SSensorInfo::RatedValue},
        {"AdcFullScale", &SSensorInfo::AdcFullScale},
        {"TypeName",
         STextAccess{&SSensorInfo::typeName, &SSensorInfo::setTypeName, SSensorInfo::kTypeNameSize}},
        {"WorksNumber", &SSensorInfo::WorksNumber},
        {"MaxSpeed", &SSensorInfo::MaxSpeed},
        {"AccuracyClass", &SSensorInfo::AccuracyClass},
        {"Coefficient", &SSensorInfo::Coefficient},
        {"FactoryCoefficient", &SSensorInfo::FactoryCoefficient},
        {"FactoryZero", &SSensorInfo::FactoryZero},
        {"ZeroOffset", &SSensorInfo::ZeroOffset},
        {"TempCompensation", &SSensorInfo::TempCompensation},
        {"TempCoefGain", &SSensorInfo::TempCoefGain},
        {"TempCoefZero", &SSensorInfo::TempCoefZero},
        {"AuxTemperature", &SSensorInfo::AuxTemperature},
        {"RefTemperature", &SSensorInfo::RefTemperature},
        {"ToothCount", &SSensorInfo::ToothCount},
        {"SpeedMeasureTime", &SSensorInfo::SpeedMeasureTime},
        {"UnitScale", &SSensorInfo::UnitScale},
        {"NonRotating", &SSensorInfo::NonRotating},
        {"ForceSensor", &SSensorInfo::ForceSensor},
        {"Title", STextAccess{&SSensorInfo::title, &SSensorInfo::setTitle, SSensorInfo::kTitleSize}},
        {"QuantityName", STextAccess{&SSensorInfo::quantityName, &SSensorInfo::setQuantityName,
                                     SSensorInfo::kQuantityNameSize}},
        {"UnitText",
         STextAccess{&SSensorInfo::unitText, &SSensorInfo::setUnitText, SSensorInfo::kUnitTextSize}},
    }};
    return table;
}

template <class F>
void forEachField(F&& f) {
    for (const SFieldEntry& entry : fieldTable())
        f(entry);
}

QString valueText(const QVariant& v) {
    if (v.typeId() == QMetaType::Float)
        return FloatText(v.value<float>());
    return v.toString();
}

// Sets one field from its text; the reason on failure.
QString setField(SSensorInfo& r, const SFieldEntry& entry, const QString& text) {
    bool ok = false;
    // The visitor is compiled once for each alternative of Access, and the branch that fits the
    // member's type is kept. Each branch checks before it assigns, so a refused text leaves the
    // field as it was; an empty result means success.
    return std::visit(
        [&](auto access) -> QString {
            using A = decltype(access);
            if constexpr (std::is_same_v<A, STextAccess>) {
                const QByteArray bytes = ToCp1251(text);
                // A character the code page lacks does not survive the trip there and back, so the
                // comparison exposes it.
                if (FromCp1251(bytes) != text)
                    return QStringLiteral("has characters Windows-1251 lacks");
                // Equality is refused too, to leave room for the zero: with a width of 10, 9 bytes
                // pass and 10 do not.
                if (static_cast<std::size_t>(bytes.size()) >= access.width)
                    return QStringLiteral("is longer than %1 characters").arg(access.width - 1);
                (r.*access.set)(text);
            } else if constexpr (std::is_same_v<A, float SSensorInfo::*>) {
                // QString::toFloat uses the C locale whatever the system's is, so "1.5" is read
                // and "1,5" is refused, as is an empty text.
                const float value = text.toFloat(&ok);
                if (!ok)
                    return QStringLiteral("is not a number");
                r.*access = value;
            } else if constexpr (std::is_same_v<A, std::int32_t SSensorInfo::*>) {
                const int value = text.toInt(&ok);
                if (!ok)
                    return QStringLiteral("is not a whole number");
                r.*access = value;
            } else if constexpr (std::is_same_v<A, std::uint32_t SSensorInfo::*>) {
                const uint value = text.toUInt(&ok);
                if (!ok)
                    return QStringLiteral("is not a whole number of 0 or more");
                r.*access = value;
            } else {
                const uint value = text.toUInt(&ok);
                // The range is checked before narrowing; otherwise 300 would be stored as 44.
                if (!ok || value > 255)
                    return QStringLiteral("is not a number from 0 to 255");
                r.*access = static_cast<std::uint8_t>(value);
            }
            return {};
        },
        entry.access);
}

} // namespace

QList<SSensorField> SensorFields(const SSensorInfo& r) {
    QList<SSensorField> fields;
    forEachField([&](const SFieldEntry& entry) {
        std::visit(
            [&](auto access) {
                using A = decltype(access);
                // Bytes are widened to uint, while the other numbers keep their own type.
                // valueText relies on that to recognise floats.
                if constexpr (std::is_same_v<A, STextAccess>)
                    fields.append({QString::fromLatin1(entry.name), (r.*access.get)()});
                else if constexpr (std::is_same_v<A, std::uint8_t SSensorInfo::*>)
                    fields.append({QString::fromLatin1(entry.name), QVariant::fromValue(uint(r.*access))});
                else
                    fields.append({QString::fromLatin1(entry.name), QVariant::fromValue(r.*access)});
            },
            entry.access);
    });
    return fields;
}

QString FloatText(float value) {
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // std::to_chars writes no terminating zero, so the length comes from the end pointer it
    // returns.
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString FormatSensorText(const SSensorInfo& record) {
    QString text;
    for (const SSensorField& field : SensorFields(record))
        text += field.name + QStringLiteral(" = ") + valueText(field.value) + QLatin1Char('\n');
    return text;
}

CExpected<QList<SSensorInfo>> ParseSensorTable(const QString& text) {
    QList<SSensorInfo> records;
    QSet<QString> given;
    // Completes the last record once all its lines are known, because RatedValue and AdcFullScale
    // may come in any order or keep their defaults. With 100 and 20000, Coefficient becomes 0.005.
    auto finish = [&]() {
        if (records.isEmpty())
            return;
        SSensorInfo& r = records.last();
        if (!given.contains(QStringLiteral("Coefficient")))
            r.Coefficient = static_cast<float>(static_cast<long double>(r.RatedValue) / r.AdcFullScale);
        // Must follow the step above, since it copies Coefficient whether that was given or just
        // derived.
        if (!given.contains(QStringLiteral("FactoryCoefficient")))
            r.FactoryCoefficient = r.Coefficient;
    };
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Trimming also removes the carriage return of files with Windows line ends.
        const QString line = lines[i].trimmed();
        const QString where = QStringLiteral("line %1: ").arg(i + 1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line == QStringLiteral("[sensor]")) {
            // The previous record has to be completed before the new one is appended and the names
            // are cleared, as finish works on the last record and on the names given for it.
            finish();
            SSensorInfo r;
            CSensorParams::SetDefaults(r);
            records.append(r);
            given.clear();
            continue;
        }
        if (records.isEmpty())
            return SError{where + QStringLiteral("a field before the first [sensor]")};
        // The first equals sign splits the line, so a text value may itself contain "=" or "#".
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            return SError{where + QStringLiteral("expected \"Field = value\"")};
        const QString name = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        const SFieldEntry* entry = nullptr;
        // Names must match exactly, including case. The pointer stays valid after the walk because
        // the table is static.
        forEachField([&](const SFieldEntry& s) {
            if (name == QLatin1String(s.name))
                entry = &s;
        });
        if (!entry)
            return SError{where + QStringLiteral("unknown field \"%1\"").arg(name)};
        if (given.contains(name))
            return SError{where + QStringLiteral("%1 given twice").arg(name)};
        given.insert(name);
        const QString problem = setField(records.last(), *entry, value);
        if (!problem.isEmpty())
            return SError{where + QStringLiteral("%1 \"%2\" %3").arg(name, value, problem)};
    }
    // No header follows the last record, so it is completed here. Text without records gives an
    // empty list, not an error.
    finish();
    return records;
}
