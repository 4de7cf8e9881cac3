#include "core/sensors/sensorform.h"

#include "core/language/language.h"
#include "core/platform/applocale.h"
#include "core/platform/cp1251.h"
#include "core/sensors/currentunits.h"

#include <array>
#include <optional>

namespace {

constexpr std::array<double, 9> kMantissas = {1, 1.5, 2, 2.5, 3, 4, 5, 6, 8};

// The platform's conversion messages, as its number conversions raise them.
Error notInteger(const QString& text) {
    return Error{QStringLiteral("'%1' is not a valid integer value").arg(text)};
}
Error notReal(const QString& text) {
    return Error{QStringLiteral("'%1' is not a valid floating point value").arg(text)};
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

Status ReadSensorForm(const SSensorFormFields& f, SSensorInfo& record) {
    record.setTypeName(f.typeName.left(static_cast<qsizetype>(SSensorInfo::kTypeNameSize - 1)));

    const std::pair<const QString*, std::int32_t*> integers[] = {
        {&f.sensorId, &record.SensorID},
        {&f.maxSpeed, &record.MaxSpeed},
    };
    for (const auto& [text, field] : integers) {
        const auto value = toInteger(*text);
        if (!value)
            return notInteger(*text);
        *field = *value;
    }
    const auto adc = toInteger(f.adcFullScale);
    if (!adc)
        return notInteger(f.adcFullScale);
    record.AdcFullScale = static_cast<std::uint32_t>(*adc);
    const auto teeth = toInteger(f.toothCount);
    if (!teeth)
        return notInteger(f.toothCount);
    record.ToothCount = *teeth;

    const auto mantissa = AppLocale::parseTypedReal(f.rangeText);
    if (!mantissa)
        return notReal(f.rangeText);
    record.RatedValue = static_cast<float>(*mantissa * MultiplierValue(f.multiplier));

    const auto time = AppLocale::parseTypedReal(f.speedTimeText);
    if (!time)
        return notReal(f.speedTimeText);
    record.SpeedMeasureTime = static_cast<float>(*time);

    // A full scale of 0 would store an infinite coefficient that turns every reading into inf.
    if (record.AdcFullScale == 0)
        return Error{QStringLiteral("'%1' is not a valid ADC range: it must not be 0").arg(f.adcFullScale)};
    record.Coefficient = static_cast<float>(static_cast<long double>(record.RatedValue) /
                                            static_cast<long double>(record.AdcFullScale));
    record.FactoryCoefficient = record.Coefficient;

    record.setTitle(cutToBytes(f.title, SSensorInfo::kTitleSize - 1));
    record.setQuantityName(cutToBytes(f.quantityName, SSensorInfo::kQuantityNameSize - 1));
    record.setUnitText(cutToBytes(f.unitText, 20));
    record.NonRotating = f.nonRotating ? 1 : 0;

    // Without a unit the record would carry the unit scale -1, which no display knows.
    if (f.unitIndex < 0 || f.unitIndex > 2)
        return Error{LookupMessage(QStringLiteral("msg_NoUnitSelected"),
                                   QStringLiteral("Не выбрана размерность измеряемого параметра"))};
    record.UnitScale = f.unitIndex;
    CurrentUnits().UnitScale = f.unitIndex;
    return Status::ok();
}

std::optional<QString> CutToFieldLimit(const QString& text, int limit) {
    if (text.size() < limit)
        return std::nullopt;
    return text.left(limit - 1);
}
