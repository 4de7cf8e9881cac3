#pragma once

#include <QByteArray>
#include <QString>

#include "core/result.h"

// The calibration table "CalibrationDataBase.dbf": a dBASE table of one record per sensor with
// three character fields of 20 bytes, the sensor's calibration name (the key), the conversion
// coefficient K and the bridge voltage U as typed, all in Windows-1251.
namespace calibration {

constexpr int kFieldWidth = 20;
inline constexpr const char* kTableName = "CalibrationDataBase.dbf";

// The table in the program folder.
QString TablePath();

// The key as the name field stores it: in Windows-1251, cut to the field width, without the blanks
// the field pads it with. Records are matched on this form, so a name longer than the field still
// finds the record that was written for it.
QByteArray StoredKey(const QString& key);

struct SCalibrationValues {
    QString koeficient; // K as typed
    QString naprMosta;  // U as typed
};

enum class TakeOutcome { Found, TableMissing, NotFound, DatabaseError };

struct STakeResult {
    TakeOutcome outcome = TakeOutcome::DatabaseError;
    SCalibrationValues values; // when Found
    QString error;             // when DatabaseError: what was wrong, for the log
};

// The first record whose name matches the key. Never changes the file.
STakeResult TakeCalibration(const QString& path, const QString& key);

// Replaces K and U of the first record whose name matches the key, or appends a record; creates the
// table when there is none. A file that is there but is no table of this form, or cannot be
// written, is left as it is and reported.
CStatus SaveCalibration(const QString& path, const QString& key, const SCalibrationValues& values);

// Every record in file order, for the command line.
struct SCalibrationRecord {
    QString name;
    SCalibrationValues values;
};
CExpected<QList<SCalibrationRecord>> ReadCalibrationTable(const QString& path);

} // namespace calibration
