#include "core/measurement/linksetup.h"

#include "core/settings/optionlists.h"
#include "core/settings/settings.h"
#include "senslink/senslink.h"

SLinkOptions LinkOptionsFrom(const SProgramOptions& options) {
    SLinkOptions link;
    link.FilterCode = options.TypeFilter;
    // The stored text stays as it is; the library only ever gets a period the lists offer room for.
    link.AveragingSeconds = BoundedAveragingPeriod(options.PeriodMomentSec);
    link.TemperatureSeconds = options.PeriodTemp;
    return link;
}

void ApplyFilter(std::int32_t handle, const SLinkOptions& options) {
    _SetFilter(handle, options.FilterCode);
}

void ApplyAveraging(std::int32_t handle, const SLinkOptions& options) {
    // Truncated toward zero, as the library's interface has it.
    _SetTimeAverage(handle, options.AveragingSeconds, static_cast<std::int32_t>(options.TemperatureSeconds));
}

void ApplyPeriodFreq(std::int32_t handle, const SSensorInfo& sensor) {
    _SetPeriodFreq(handle, sensor.SpeedMeasureTime);
}

void ConfigureLink(std::int32_t handle, const SLinkOptions& options, const SSensorInfo& sensor,
                   std::uint32_t startTick) {
    ApplyFilter(handle, options);
    ApplyAveraging(handle, options);
    ApplyPeriodFreq(handle, sensor);
    _SetStartTime(handle, startTick);
    _ClearBuffer(handle);
}
