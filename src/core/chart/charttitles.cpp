#include "core/chart/charttitles.h"

#include <algorithm>

#include "core/chart/chartseries.h"
#include "core/language/interfacewords.h"

namespace Chart {

QString TorqueAxisTitle(const SUnits& units) {
    return ShownSensorText(units.quantityName) + QStringLiteral(", ") + ShownSensorText(units.unitText);
}

QString PowerAxisTitle(int unitScale) {
    // The unit scale comes from sensor files and data files; a value outside the table must not
    // index past it, so it is held to the nearest end.
    const SInterfaceWords& words = CurrentInterfaceWords();
    const int last = static_cast<int>(words.powerUnits.size()) - 1;
    const int index = std::clamp(unitScale, -1, last - 1) + 1;
    return words.powerQuantity + QStringLiteral(", ") + words.powerUnits[static_cast<std::size_t>(index)];
}

} // namespace Chart

namespace Chart {

QString DesignSeriesTitle(int series) {
    if (series < 0 || series >= kSeriesCount)
        return {};
    if (series == kMarkerSeries)
        return QStringLiteral("MSeries");
    const int slot = series % kSlotCount + 1;
    if (series < PowerSeries(0))
        return QStringLiteral("Крутящий момент %1").arg(slot);
    if (series < SpeedSeries(0))
        return QStringLiteral("Мощность %1").arg(slot);
    return QStringLiteral("Частота %1").arg(slot);
}

} // namespace Chart
