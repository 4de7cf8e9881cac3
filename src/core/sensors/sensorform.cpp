#include "core/sensors/sensorform.h"

#include "core/language/language.h"
#include "core/platform/applocale.h"
#include "core/platform/cp1251.h"
#include "core/sensors/currentunits.h"
#include "core/sensors/sensorcheck.h"

#include <array>
#include <optional>
#include <type_traits>

namespace {

constexpr std::array<double, 9> kMantissas = {1, 1.5, 2, 2.5, 3, 4, 5, 6, 8};

// The field's caption as the dialog shows it, or the record's name of it without one.
QString labelOf(const SSensorFormFields& f, SSensorField field) {
    QString label = f.label ? f.label(field) : QString();
    return label.isEmpty() ? QString::fromLatin1(SensorFieldName(field)) : label;
}

// A text that is no number, in the interface's language, naming the field.
SError notNumber(const SSensorFormFields& f, SSensorField field, const QString& text) {
    return SError{
        LookupMessage(QStringLiteral("msg_FieldNotNumber"), QStringLiteral("%1: \"%2\" - недопустимое число"))
            .arg(labelOf(f, field), text)};
}

SError outOfRange(const SSensorFormFields& f, const SSensorFieldFault& fault) {
    return SError{QStringLiteral("%1: %2").arg(labelOf(f, fault.field), LocalizedFieldRuleText(fault))};
}

std::optional<std::int32_t> toInteger(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<std::int32_t>(value) : std::nullopt;
}

// At most `bytes` bytes of the text in Windows-1251 (one byte per character).
QString cutToBytes(const QString& text, qsizetype bytes) {
    return FromCp1251(ToCp1251(text).left(bytes));
}

} // namespace

QStringList RangeMantissaItems() {
    QStringList items;
    for (const double m : kMantissas)
        items << AppLocale::formatReal(m);
    return items;
}

double MultiplierValue(RangeMultiplier multiplier) {
    switch (multiplier) {
    case RangeMultiplier::x10:
        return 10;
    case RangeMultiplier::x1000:
        return 1000;
    case RangeMultiplier::x100:
        break;
    }
    return 100;
}

SRangeSplit SplitRatedValue(float ratedValue) {
    SRangeSplit split;
    const double r = ratedValue;
    double mantissa = 0;
    if (r < 100) {
        split.multiplier = RangeMultiplier::x10;
        mantissa = r * 0.1;
    } else if (r >= 1000) {
        split.multiplier = RangeMultiplier::x1000;
        mantissa = r * 0.001;
    } else {
        split.multiplier = RangeMultiplier::x100;
        mantissa = r * 0.01;
    }
    split.mantissaText = AppLocale::formatReal(mantissa);
    split.item = static_cast<int>(RangeMantissaItems().indexOf(split.mantissaText));
    return split;
}

QStringList SpeedTimeItems() {
    return {QStringLiteral("2"), QStringLiteral("8"), QStringLiteral("16")};
}

int SpeedTimeItem(float speedMeasureTime) {
    // Truncated toward zero; NaN and values outside int fall back to 2 as any other time does.
    if (!(speedMeasureTime > -1e9f && speedMeasureTime < 1e9f))
        return 0;
    const int n = static_cast<int>(speedMeasureTime);
    return n == 8 ? 1 : n == 16 ? 2 : 0;
}

QStringList TorqueUnitItems() {
    return {QStringLiteral("мНм"), QStringLiteral("Нм"), QStringLiteral("кНм")};
}

QStringList ForceUnitItems() {
    return {QStringLiteral("мН"), QStringLiteral("Н"), QStringLiteral("кН")};
}

CStatus ReadSensorForm(const SSensorFormFields& f, SSensorInfo& record) {
    record.setTypeName(f.typeName.left(static_cast<qsizetype>(SSensorInfo::kTypeNameSize - 1)));

    const auto integer = [&](const QString& text, SSensorField field, auto& target) -> CStatus {
        const auto value = toInteger(text);
        if (!value)
            return notNumber(f, field, text);
        target = static_cast<std::remove_reference_t<decltype(target)>>(*value);
        if (const auto fault = CheckSensorField(record, field))
            return outOfRange(f, *fault);
        return CStatus::ok();
    };
    if (CStatus read = integer(f.sensorId, SSensorField::SensorID, record.SensorID); !read)
        return read;
    if (CStatus read = integer(f.maxSpeed, SSensorField::MaxSpeed, record.MaxSpeed); !read)
        return read;
    if (CStatus read = integer(f.adcFullScale, SSensorField::AdcFullScale, record.AdcFullScale); !read)
        return read;
    if (CStatus read = integer(f.toothCount, SSensorField::ToothCount, record.ToothCount); !read)
        return read;

    const auto mantissa = AppLocale::parseTypedReal(f.rangeText);
    if (!mantissa)
        return notNumber(f, SSensorField::RatedValue, f.rangeText);
    record.RatedValue = static_cast<float>(*mantissa * MultiplierValue(f.multiplier));

    const auto time = AppLocale::parseTypedReal(f.speedTimeText);
    if (!time)
        return notNumber(f, SSensorField::SpeedMeasureTime, f.speedTimeText);
    record.SpeedMeasureTime = static_cast<float>(*time);

    // The coefficient is set only from a sound range and full scale, so that it stays finite.
    for (const SSensorField field : {SSensorField::RatedValue, SSensorField::SpeedMeasureTime})
        if (const auto fault = CheckSensorField(record, field))
            return outOfRange(f, *fault);
    record.Coefficient = static_cast<float>(static_cast<long double>(record.RatedValue) /
                                            static_cast<long double>(record.AdcFullScale));
    record.FactoryCoefficient = record.Coefficient;

    record.setTitle(cutToBytes(f.title, SSensorInfo::kTitleSize - 1));
    record.setQuantityName(cutToBytes(f.quantityName, SSensorInfo::kQuantityNameSize - 1));
    record.setUnitText(cutToBytes(f.unitText, 20));
    record.NonRotating = f.nonRotating ? 1 : 0;

    // Without a unit the record would carry the unit scale -1, which no display knows.
    if (f.unitIndex < 0 || f.unitIndex > 2)
        return SError{LookupMessage(QStringLiteral("msg_NoUnitSelected"),
                                    QStringLiteral("Не выбрана размерность измеряемого параметра"))};
    record.UnitScale = f.unitIndex;
    // Fields the form does not show (a zero offset, a temperature coefficient) are checked too: a
    // record that would not be sound on disk is not written.
    if (const auto fault = CheckSensorRecord(record))
        return outOfRange(f, *fault);
    CurrentUnits().UnitScale = f.unitIndex;
    return CStatus::ok();
}

std::optional<QString> CutToFieldLimit(const QString& text, int limit) {
    if (text.size() < limit)
        return std::nullopt;
    return text.left(limit - 1);
}
