// Sensor files come from anywhere: whatever their bytes, reading one must stay in bounds, re-encode to
// the same bytes, and give a file name that stays in the program directory.
#include "core/display/displayrules.h"
#include "core/sensors/conversions.h"
#include "core/sensors/sensorfilename.h"
#include "core/sensors/sensorparams.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const char> bytes(reinterpret_cast<const char*>(data),
                                      std::min(size, SSensorInfo::kSize));
    SSensorInfo into;
    CSensorParams::SetDefaults(into);
    const std::optional<SSensorInfo> record = SSensorInfo::decodeSensorFile(bytes, into);
    if (!record)
        return 0;

    const auto encoded = record->encode();
    if (SSensorInfo::decode(encoded).encode() != encoded)
        std::abort();

    const QString name = SensorFileName(*record);
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QStringLiteral("..")))
        std::abort();
    for (QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            std::abort();
    }

    (void)ModelText(*record);
    (void)display::TorqueDecimals(record->RatedValue);
    (void)display::AutoFormat(record->RatedValue);
    if (display::PowerForDisplay(record->Coefficient, record->UnitScale).unit().isEmpty())
        std::abort();
    (void)display::Pad(display::AutoFormat(record->ZeroOffset), record->ToothCount % 64);
    return 0;
}
