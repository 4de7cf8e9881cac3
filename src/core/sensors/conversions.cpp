/*
 * Turns raw sensor readings into torque, speed and power, and builds and publishes the sensor's
 * short model name. The numeric functions depend on their arguments alone, work in long double and
 * round once at the return, apart from the temperature difference.
 */
#include "core/sensors/conversions.h"

#include "core/display/numberformat.h"
#include "core/platform/registry.h"
#include "core/sensors/sensorlog.h"

#include <algorithm>
#include <cmath>

float TorqueFromRaw(const SSensorInfo& record, float raw, float temperature) {
    using X = long double;
    X result;
    if (record.TempCompensation != 0) {
        // The difference is rounded to single precision before use. With raw 1000, Coefficient
        // 0.5, d 10, TempCoefGain 0.001 and TempCoefZero 0.02, the result is 0.99 × 500 + 0.2 =
        // 495.2, plus ZeroOffset.
        const float d = static_cast<float>(X(temperature) - X(record.RefTemperature));
        result = (X(1) - X(record.TempCoefGain) * X(d)) * (X(raw) * X(record.Coefficient)) +
                 X(record.TempCoefZero) * X(d) + X(record.ZeroOffset);
    } else {
        result = X(raw) * X(record.Coefficient) + X(record.ZeroOffset);
    }
    return static_cast<float>(result);
}

double PowerOf(float speed, float torque, bool negativePower) {
    using X = long double;
    // The factor is 2π/60: 1000 rpm at a torque of -10 gives about -1047.2, or 1047.2 when
    // negative power is off.
    const X p = X(0.10471975511965977) * X(speed) * X(torque);
    // A standing shaft under a negative torque gives -0, which prints as "-0.000": no power is 0.
    if (p == X(0))
        return 0.0;
    return static_cast<double>(negativePower ? p : std::fabs(p));
}

float SpeedFromPeriod(float period) {
    // NaN fails this comparison too and so yields 0. A period of 0.02 s gives 3000 rpm.
    if (static_cast<long double>(period) > 0.00001L)
        return static_cast<float>(60.0L / static_cast<long double>(period));
    return 0.0f;
}

std::int32_t ToothCountOf(const SSensorInfo* record) {
    return record ? record->ToothCount : 1;
}

QString ModelText(const SSensorInfo& record) {
    if (record.SensorID == 0)
        return QStringLiteral("Неизвестен");
    const bool kilo = record.RatedValue >= 1000.0f;
    const double divisor = kilo ? 1000.0 : 1.0;
    QString value = FormatFixed(static_cast<double>(record.RatedValue) / divisor, 10, 1);
    // Looks for a point or a comma, whichever the formatted number uses. A rating of 2000 becomes
    // "2.0" and is cut to "2K"; 2500 keeps its decimal.
    const qsizetype separator =
        std::max(value.lastIndexOf(QLatin1Char('.')), value.lastIndexOf(QLatin1Char(',')));
    if (separator >= 0 && separator + 1 < value.size() && value.at(separator + 1) == QLatin1Char('0'))
        value.chop(2);
    return record.typeName() + QLatin1Char('-') + value + (kilo ? QStringLiteral("K") : QString());
}

CStatus WriteDefaultSensor(const QString& model) {
    CRegistryKey key = CRegistryKey::openOrCreate();
    if (!key.isOpen()) {
        qCWarning(lcSensors) << "cannot open the registry key" << CRegistryKey::location()
                             << "for DefaultSensor";
        return SError{QStringLiteral("cannot open %1").arg(CRegistryKey::location())};
    }
    key.writeString(QStringLiteral("DefaultSensor"), model);
    if (!key.flush()) {
        qCWarning(lcSensors) << "cannot write DefaultSensor to" << CRegistryKey::location();
        return SError{QStringLiteral("cannot write %1").arg(CRegistryKey::location())};
    }
    return CStatus::ok();
}
