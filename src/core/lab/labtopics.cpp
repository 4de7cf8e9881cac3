/*
 * Builds the topics of a bench and takes received ones apart again. The builders insert the bench
 * name unchecked, while parse() accepts only names that pass IsBenchName, so a caller must give a
 * valid name for its topics to be recognised.
 */
#include "core/lab/labtopics.h"

#include "core/lab/labsettings.h"

#include <QStringList>

namespace LabTopic {

QString status(const QString& bench) {
    return kPrefix + bench + QStringLiteral("/status");
}

QString sensor(const QString& bench, int slot) {
    return kPrefix + bench + QStringLiteral("/sensor/") + QString::number(slot);
}

QString experiment(const QString& bench) {
    return kPrefix + bench + QStringLiteral("/experiment");
}

QString reading(const QString& bench) {
    return kPrefix + bench + QStringLiteral("/reading");
}

// "+" matches exactly one level, so an empty bench gives "momentrix/v1/+/#".
QString filter(const QString& bench) {
    return kPrefix + (bench.isEmpty() ? QStringLiteral("+") : bench) + QStringLiteral("/#");
}

std::optional<Parsed> parse(const QString& topic) {
    if (!topic.startsWith(kPrefix))
        return std::nullopt;
    // "momentrix/v1/rig/sensor/3" leaves "rig", "sensor", "3" and gives slot 3. Empty levels are
    // kept, so "rig/status/" has three and is refused.
    const QStringList levels = topic.mid(kPrefix.size()).split(u'/');
    if (levels.size() < 2 || !IsBenchName(levels[0]))
        return std::nullopt;
    Parsed parsed;
    parsed.bench = levels[0];
    const QString& kind = levels[1];
    if (levels.size() == 2 && kind == QLatin1String("status"))
        parsed.kind = Kind::Status;
    else if (levels.size() == 2 && kind == QLatin1String("experiment"))
        parsed.kind = Kind::Experiment;
    else if (levels.size() == 2 && kind == QLatin1String("reading"))
        parsed.kind = Kind::Reading;
    else if (levels.size() == 3 && kind == QLatin1String("sensor") && levels[2].size() == 1 &&
             levels[2][0] >= u'0' && levels[2][0] <= u'3') {
        parsed.kind = Kind::Sensor;
        parsed.slot = levels[2][0].unicode() - u'0';
    } else
        return std::nullopt;
    return parsed;
}

} // namespace LabTopic
