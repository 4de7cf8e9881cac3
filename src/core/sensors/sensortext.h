#pragma once

#include "core/result.h"
#include "core/sensors/sensorinfo.h"

#include <QList>
#include <QString>
#include <QVariant>

// A readable form of sensor records: "Field = value" lines under a "[sensor]" header, the field
// names being those of the record. The factory table's source is written in it, and the
// command-line tool prints records in it.

struct SSensorField {
    QString name;
    QVariant value; // qint32, quint32, quint8 as uint, float, or QString
};

// Every named field in layout order (the reserved bytes are left out).
QList<SSensorField> SensorFields(const SSensorInfo& record);

// The shortest decimal text that reads back as the same single-precision value ("999.99994"),
// with a point.
QString FloatText(float value);

// The record's "Field = value" lines, without the header.
QString FormatSensorText(const SSensorInfo& record);

// Parses records: each starts with a "[sensor]" line and begins as the default record; the lines
// after it set fields. Coefficient, when not given, is RatedValue / AdcFullScale, and
// FactoryCoefficient, when not given, is Coefficient. '#' starts a comment line. Unknown fields,
// repeated fields, bad numbers and texts that do not fit their field (in Windows-1251) are errors
// naming the line.
CExpected<QList<SSensorInfo>> ParseSensorTable(const QString& text);
