#include "core/sensors/sensorfilename.h"

#include "core/display/numberformat.h"

namespace {

bool forbidden(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x20 || u == 0x7F)
        return true;
    switch (u) {
    case u'/':
    case u'\\':
    case u'<':
    case u'>':
    case u':':
    case u'"':
    case u'|':
    case u'?':
    case u'*':
        return true;
    default:
        return false;
    }
}

} // namespace

QString SafeFileNameComponent(const QString& name) {
    QString safe = name;
    for (qsizetype i = 0; i < safe.size(); ++i) {
        if (forbidden(safe.at(i)))
            safe[i] = QLatin1Char('_');
    }
    // No separators remain, so ".." cannot climb out any more; it is still replaced so no name
    // reads as a reference to the parent folder.
    for (qsizetype i = 0; i + 1 < safe.size(); ++i) {
        if (safe.at(i) == QLatin1Char('.') && safe.at(i + 1) == QLatin1Char('.')) {
            safe[i] = QLatin1Char('_');
            safe[i + 1] = QLatin1Char('_');
        }
    }
    return safe;
}

QString SensorFileName(const SSensorInfo& record) {
    const double rated = record.RatedValue;
    const QString value = FormatFixed(rated, 10, rated >= 1.0 ? 0 : 1);
    return SafeFileNameComponent(record.typeName() + QLatin1Char('-') + value + QLatin1Char(' ') +
                                 QString::number(record.SensorID));
}
