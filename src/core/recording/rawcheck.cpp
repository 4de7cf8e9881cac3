#include "core/recording/rawcheck.h"

#include "core/recording/recordchannel.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// The sensor's clock may be off a little; a different rate is no recording of this sensor.
constexpr double kIntervalTolerance = 0.05;

} // namespace

CStatus CheckRawRecording(std::span<const SRawSample> samples, double sampleInterval) {
    const double nominal = 1.0 / kRawSamplesPerSecond;
    if (!(std::abs(sampleInterval - nominal) <= nominal * kIntervalTolerance))
        return SError{QStringLiteral("the sample interval %1 s is not the sensor's (1/%2 s)")
                          .arg(sampleInterval, 0, 'g', 9)
                          .arg(kRawSamplesPerSecond)};
    constexpr double lowest = std::numeric_limits<std::int16_t>::min();
    constexpr double highest = std::numeric_limits<std::int16_t>::max();
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double value = samples[i].RawTorque;
        // Written so that NaN fails it too.
        if (!(value >= lowest && value <= highest))
            return SError{
                QStringLiteral("sample %1 holds the raw value %2, which is no torque code of the sensor")
                    .arg(i + 1)
                    .arg(value, 0, 'g', 9)};
    }
    return CStatus::ok();
}
