#include "core/chart/charttitles.h"

#include <algorithm>

namespace Chart {

QString TorqueAxisTitle(const Units& units) {
    return units.quantityName + QStringLiteral(", ") + units.unitText;
}

QString PowerAxisTitle(int unitScale) {
    // The unit scale comes from sensor files and data files; a value outside the table must not
    // index past it, so it is held to the nearest end.
    const int last = static_cast<int>(kPowerUnits.size()) - 1;
    const int index = std::clamp(unitScale, -1, last - 1) + 1;
    return QStringLiteral("Мощность, ") + kPowerUnits[static_cast<std::size_t>(index)];
}

} // namespace Chart
