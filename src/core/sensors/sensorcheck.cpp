/*
 * Checks the fields of a sensor record and words the reason when one is refused. CheckSensorField
 * picks the rule for a field and passes its value to integerIn or real, which return nothing for a
 * good value or a fault with the field, the rule and, for whole numbers, the bounds.
 * CheckSensorRecord applies this in a fixed order and stops at the first fault. The two text
 * functions turn a fault into a message, one in fixed English, the other through the language
 * lookup.
 */
#include "core/sensors/sensorcheck.h"

#include "core/language/language.h"

#include <array>
#include <cmath>
#include <limits>

namespace {

// Held as 64 bits so that unsigned 32-bit values above this limit compare as the large numbers
// they are instead of wrapping to negative ones.
constexpr std::int64_t kIntMax = std::numeric_limits<std::int32_t>::max();

// Both ends are allowed. The bounds travel in the fault, so the message quotes the same limits
// that were tested.
std::optional<SSensorFieldFault> integerIn(SSensorField field, std::int64_t value, std::int64_t least,
                                           std::int64_t most) {
    if (value >= least && value <= most)
        return std::nullopt;
    return SSensorFieldFault{field, FieldRule::Integer, least, most};
}

std::optional<SSensorFieldFault> real(SSensorField field, float value, FieldRule rule) {
    // NaN and both infinities fail under either rule. Zero and negative numbers fail under
    // Positive and pass under Finite.
    const bool sound = std::isfinite(value) && (rule != FieldRule::Positive || value > 0);
    if (sound)
        return std::nullopt;
    return SSensorFieldFault{field, rule};
}

// The order decides which fault is reported when several fields are bad: with SensorID 0 and
// UnitScale 5, CheckSensorRecord names SensorID. A new field must be added here as well as to the
// switches, or the whole-record check passes over it.
constexpr std::array kOrder = {
    SSensorField::SensorID,           SSensorField::RatedValue,    SSensorField::AdcFullScale,
    SSensorField::MaxSpeed,           SSensorField::AccuracyClass, SSensorField::Coefficient,
    SSensorField::FactoryCoefficient, SSensorField::FactoryZero,   SSensorField::ZeroOffset,
    SSensorField::TempCoefGain,       SSensorField::TempCoefZero,  SSensorField::AuxTemperature,
    SSensorField::RefTemperature,     SSensorField::ToothCount,    SSensorField::SpeedMeasureTime,
    SSensorField::UnitScale,
};

} // namespace

// Returns string literals, so the caller may keep the pointer and must not free it. The switch has
// no default, which lets compilers warn when an enumerator is not handled; a value outside the
// enumeration gives an empty string.
const char* SensorFieldName(SSensorField field) {
    switch (field) {
    case SSensorField::SensorID:
        return "SensorID";
    case SSensorField::RatedValue:
        return "RatedValue";
    case SSensorField::AdcFullScale:
        return "AdcFullScale";
    case SSensorField::MaxSpeed:
        return "MaxSpeed";
    case SSensorField::AccuracyClass:
        return "AccuracyClass";
    case SSensorField::Coefficient:
        return "Coefficient";
    case SSensorField::FactoryCoefficient:
        return "FactoryCoefficient";
    case SSensorField::FactoryZero:
        return "FactoryZero";
    case SSensorField::ZeroOffset:
        return "ZeroOffset";
    case SSensorField::TempCoefGain:
        return "TempCoefGain";
    case SSensorField::TempCoefZero:
        return "TempCoefZero";
    case SSensorField::AuxTemperature:
        return "AuxTemperature";
    case SSensorField::RefTemperature:
        return "RefTemperature";
    case SSensorField::ToothCount:
        return "ToothCount";
    case SSensorField::SpeedMeasureTime:
        return "SpeedMeasureTime";
    case SSensorField::UnitScale:
        return "UnitScale";
    }
    return "";
}

std::optional<SSensorFieldFault> CheckSensorField(const SSensorInfo& r, SSensorField field) {
    switch (field) {
    case SSensorField::SensorID:
        return integerIn(field, r.SensorID, 1, kIntMax);
    case SSensorField::RatedValue:
        return real(field, r.RatedValue, FieldRule::Positive);
    case SSensorField::AdcFullScale:
        // Stored unsigned; a typed -5 arrives as 4294967291 and is refused here.
        return integerIn(field, r.AdcFullScale, 1, kIntMax);
    case SSensorField::MaxSpeed:
        // Zero is accepted here, unlike for SensorID and AdcFullScale, which start at 1.
        return integerIn(field, r.MaxSpeed, 0, kIntMax);
    case SSensorField::Coefficient:
        return real(field, r.Coefficient, FieldRule::Positive);
    case SSensorField::FactoryCoefficient:
        return real(field, r.FactoryCoefficient, FieldRule::Positive);
    case SSensorField::AccuracyClass:
        return real(field, r.AccuracyClass, FieldRule::Finite);
    case SSensorField::FactoryZero:
        return real(field, r.FactoryZero, FieldRule::Finite);
    case SSensorField::ZeroOffset:
        return real(field, r.ZeroOffset, FieldRule::Finite);
    case SSensorField::TempCoefGain:
        return real(field, r.TempCoefGain, FieldRule::Finite);
    case SSensorField::TempCoefZero:
        return real(field, r.TempCoefZero, FieldRule::Finite);
    case SSensorField::AuxTemperature:
        return real(field, r.AuxTemperature, FieldRule::Finite);
    case SSensorField::RefTemperature:
        return real(field, r.RefTemperature, FieldRule::Finite);
    case SSensorField::ToothCount:
        // 0 is a sensor without a pulse line: speed and power 0.
        return integerIn(field, r.ToothCount, 0, kIntMax);
    case SSensorField::SpeedMeasureTime:
        return real(field, r.SpeedMeasureTime, FieldRule::Finite);
    case SSensorField::UnitScale:
        // The three scales are 0, 1 and 2; a value of 3 returns a fault with bounds 0 and 2.
        return integerIn(field, r.UnitScale, 0, 2);
    }
    // Reached for a value that is no enumerator, which therefore counts as having no fault.
    return std::nullopt;
}

std::optional<SSensorFieldFault> CheckSensorRecord(const SSensorInfo& record) {
    for (const SSensorField field : kOrder)
        if (auto fault = CheckSensorField(record, field))
            return fault;
    return std::nullopt;
}

QString FieldRuleText(const SSensorFieldFault& fault) {
    switch (fault.rule) {
    case FieldRule::Integer:
        // For a UnitScale fault this reads "must be a whole number from 0 to 2".
        return QStringLiteral("must be a whole number from %1 to %2").arg(fault.least).arg(fault.most);
    case FieldRule::Positive:
        return QStringLiteral("must be a finite number above 0");
    case FieldRule::Finite:
        // Leaves the switch for the shared return below, which also covers a rule value outside
        // the enumeration.
        break;
    }
    return QStringLiteral("must be a finite number");
}

QString LocalizedFieldRuleText(const SSensorFieldFault& fault) {
    switch (fault.rule) {
    case FieldRule::Integer:
        // The bounds are filled in after the lookup, so a translated text needs %1 for the least
        // and %2 for the greatest value. Without these markers the limits do not appear in the
        // message.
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
