#include "core/sensors/sensorcheck.h"

#include "core/language/language.h"

#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr std::int64_t kIntMax = std::numeric_limits<std::int32_t>::max();

std::optional<SSensorFieldFault> integerIn(SensorField field, std::int64_t value, std::int64_t least,
                                           std::int64_t most) {
    if (value >= least && value <= most)
        return std::nullopt;
    return SSensorFieldFault{field, FieldRule::Integer, least, most};
}

std::optional<SSensorFieldFault> real(SensorField field, float value, FieldRule rule) {
    const bool sound = std::isfinite(value) && (rule != FieldRule::Positive || value > 0);
    if (sound)
        return std::nullopt;
    return SSensorFieldFault{field, rule};
}

constexpr std::array kOrder = {
    SensorField::SensorID,           SensorField::RatedValue,    SensorField::AdcFullScale,
    SensorField::MaxSpeed,           SensorField::AccuracyClass, SensorField::Coefficient,
    SensorField::FactoryCoefficient, SensorField::FactoryZero,   SensorField::ZeroOffset,
    SensorField::TempCoefGain,       SensorField::TempCoefZero,  SensorField::AuxTemperature,
    SensorField::RefTemperature,     SensorField::ToothCount,    SensorField::SpeedMeasureTime,
    SensorField::UnitScale,
};

} // namespace

const char* SensorFieldName(SensorField field) {
    switch (field) {
    case SensorField::SensorID:
        return "SensorID";
    case SensorField::RatedValue:
        return "RatedValue";
    case SensorField::AdcFullScale:
        return "AdcFullScale";
    case SensorField::MaxSpeed:
        return "MaxSpeed";
    case SensorField::AccuracyClass:
        return "AccuracyClass";
    case SensorField::Coefficient:
        return "Coefficient";
    case SensorField::FactoryCoefficient:
        return "FactoryCoefficient";
    case SensorField::FactoryZero:
        return "FactoryZero";
    case SensorField::ZeroOffset:
        return "ZeroOffset";
    case SensorField::TempCoefGain:
        return "TempCoefGain";
    case SensorField::TempCoefZero:
        return "TempCoefZero";
    case SensorField::AuxTemperature:
        return "AuxTemperature";
    case SensorField::RefTemperature:
        return "RefTemperature";
    case SensorField::ToothCount:
        return "ToothCount";
    case SensorField::SpeedMeasureTime:
        return "SpeedMeasureTime";
    case SensorField::UnitScale:
        return "UnitScale";
    }
    return "";
}

std::optional<SSensorFieldFault> CheckSensorField(const SSensorInfo& r, SensorField field) {
    switch (field) {
    case SensorField::SensorID:
        return integerIn(field, r.SensorID, 1, kIntMax);
    case SensorField::RatedValue:
        return real(field, r.RatedValue, FieldRule::Positive);
    case SensorField::AdcFullScale:
        // Stored unsigned; a typed -5 arrives as 4294967291 and is refused here.
        return integerIn(field, r.AdcFullScale, 1, kIntMax);
    case SensorField::MaxSpeed:
        return integerIn(field, r.MaxSpeed, 0, kIntMax);
    case SensorField::Coefficient:
        return real(field, r.Coefficient, FieldRule::Positive);
    case SensorField::FactoryCoefficient:
        return real(field, r.FactoryCoefficient, FieldRule::Positive);
    case SensorField::AccuracyClass:
        return real(field, r.AccuracyClass, FieldRule::Finite);
    case SensorField::FactoryZero:
        return real(field, r.FactoryZero, FieldRule::Finite);
    case SensorField::ZeroOffset:
        return real(field, r.ZeroOffset, FieldRule::Finite);
    case SensorField::TempCoefGain:
        return real(field, r.TempCoefGain, FieldRule::Finite);
    case SensorField::TempCoefZero:
        return real(field, r.TempCoefZero, FieldRule::Finite);
    case SensorField::AuxTemperature:
        return real(field, r.AuxTemperature, FieldRule::Finite);
    case SensorField::RefTemperature:
        return real(field, r.RefTemperature, FieldRule::Finite);
    case SensorField::ToothCount:
        // 0 is a sensor without a pulse line: speed and power 0.
        return integerIn(field, r.ToothCount, 0, kIntMax);
    case SensorField::SpeedMeasureTime:
        return real(field, r.SpeedMeasureTime, FieldRule::Finite);
    case SensorField::UnitScale:
        return integerIn(field, r.UnitScale, 0, 2);
    }
    return std::nullopt;
}

std::optional<SSensorFieldFault> CheckSensorRecord(const SSensorInfo& record) {
    for (const SensorField field : kOrder)
        if (auto fault = CheckSensorField(record, field))
            return fault;
    return std::nullopt;
}

QString FieldRuleText(const SSensorFieldFault& fault) {
    switch (fault.rule) {
    case FieldRule::Integer:
        return QStringLiteral("must be a whole number from %1 to %2").arg(fault.least).arg(fault.most);
    case FieldRule::Positive:
        return QStringLiteral("must be a finite number above 0");
    case FieldRule::Finite:
        break;
    }
    return QStringLiteral("must be a finite number");
}

QString LocalizedFieldRuleText(const SSensorFieldFault& fault) {
    switch (fault.rule) {
    case FieldRule::Integer:
        return LookupMessage(QStringLiteral("msg_FieldWholeNumberRange"),
                             QStringLiteral("допустимо целое число от %1 до %2"))
            .arg(fault.least)
            .arg(fault.most);
    case FieldRule::Positive:
        return LookupMessage(QStringLiteral("msg_FieldPositiveNumber"),
                             QStringLiteral("допустимо конечное число больше 0"));
    case FieldRule::Finite:
        break;
    }
    return LookupMessage(QStringLiteral("msg_FieldFiniteNumber"),
                         QStringLiteral("допустимо только конечное число"));
}
