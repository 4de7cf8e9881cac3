#pragma once

#include "core/result.h"
#include "core/sensors/sensorcheck.h"
#include "core/sensors/sensorinfo.h"

#include <QString>
#include <QStringList>

#include <functional>

// The sensor parameters dialog's model without its widgets: how a rated value is split into a
// normalised mantissa and a multiplier, and how the dialog's field texts become a sensor record.

// The normalised range list: "1", "1,5", "2", "2,5", "3", "4", "5", "6", "8", written with the
// locale's decimal separator so that the texts convert back under any locale.
QStringList RangeMantissaItems();

// The range multipliers, in the order of the dialog's buttons.
enum class RangeMultiplier { x10 = 0, x100 = 1, x1000 = 2 };
double MultiplierValue(RangeMultiplier multiplier);

struct SRangeSplit {
    RangeMultiplier multiplier = RangeMultiplier::x100;
    QString mantissaText; // shortest general form with the locale's decimal separator
    int item = -1;        // index into RangeMantissaItems(), -1 when none has that text
};

// Below 100: × 10; from 1000: × 1000; otherwise × 100. 2500 gives × 1000 and "2,5"; 30000 gives
// × 1000 and "30", which is no item.
SRangeSplit SplitRatedValue(float ratedValue);

// The speed measurement times of the list; anything but 8 and 16 shows as 2.
QStringList SpeedTimeItems(); // "2", "8", "16"
int SpeedTimeItem(float speedMeasureTime);

// Unit lists: index 0, 1, 2 is the UnitScale code (milli, base, kilo).
QStringList TorqueUnitItems(); // "мНм", "Нм", "кНм"
QStringList ForceUnitItems();  // "мН", "Н", "кН"

// What the dialog's fields hold when "Сохранить" reads them.
struct SSensorFormFields {
    QString sensorId;
    QString typeName;
    QString maxSpeed;
    QString adcFullScale;
    QString toothCount;
    QString rangeText; // the range list's text, empty without a selection
    RangeMultiplier multiplier = RangeMultiplier::x100;
    QString speedTimeText; // the time list's text
    QString title;
    QString quantityName;
    QString unitText; // the unit list's text
    int unitIndex = -1;
    bool nonRotating = false;
    // The caption of a field's control, for the messages; the record's name of it when empty.
    std::function<QString(SSensorField)> label;
};

// Reads the fields into the record in the dialog's order. The first text that is not a number, or
// whose number is outside its field's range (CheckSensorRecord), stops the reading with a message in
// the interface's language that names the field; fields read before it keep their new values in the
// record (nothing is written to disk either way). Refused as well: a missing unit (the unit scale
// would be -1).
// Texts are cut to what their fields hold with a terminator: title 59, quantity 39, unit 20 bytes
// in Windows-1251, type name 11.
CStatus ReadSensorForm(const SSensorFormFields& fields, SSensorInfo& record);

// Cuts a text of `limit` or more characters to limit - 1 (the title's 60 and the quantity's 40);
// nullopt when it is short enough.
std::optional<QString> CutToFieldLimit(const QString& text, int limit);
