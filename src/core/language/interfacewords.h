#pragma once

#include <array>

#include <QString>

// Words the program puts beside numbers and in place of the factory table's texts, in the
// interface language. They are read once each time a language is applied (a reading is shown many
// times a second, so the file is not read per use); before the first language, and without a key,
// they are the built-in Russian texts.
struct SInterfaceWords {
    std::array<QString, 5> powerUnits; // micro-, milli-, base, kilo-, mega-watt
    QString kilo;                      // prefix of a kilo-unit
    QString milli;                     // prefix of a milli-unit
    QString torqueUnit;                // the torque unit word ("Нм")
    QString forceUnit;                 // the force unit word ("Н")
    QString torqueTitle;               // title of a torque sensor
    QString forceTitle;                // title of a force sensor
    QString torqueQuantity;            // quantity of a torque sensor
    QString forceQuantity;             // quantity of a force sensor
    QString powerQuantity;             // "Мощность"
    QString speedTitle;   // the speed axis title ("Частота вращения, об/мин")
    QString slotLetter;   // the letter before a slot number in the status bar
    QString torqueSeries; // series titles before the slot number: "Крутящий момент 1"
    QString powerSeries;  // "Мощность 1"
    QString speedSeries;  // "Частота 1"
};

const SInterfaceWords& CurrentInterfaceWords();

// The built-in words, which are also the texts the factory table stores.
const SInterfaceWords& BuiltInInterfaceWords();

// A text of a sensor record as a display shows it: a title, quantity or unit that is exactly one
// of the factory table's texts (also with the kilo and milli prefixes of the built-in or the
// current words) in the words of the interface language; anything else (a text an administrator
// typed) as it is.
QString ShownSensorText(const QString& stored);

// A chart series title as a display shows it: the program's own titles ("Крутящий момент 1",
// "Мощность 2", "Частота 3") in the interface language, a title a user set (a slot title) as it is.
QString ShownSeriesTitle(const QString& stored);

class CIniDocument;
// Called by the language module when a language is applied or reset (nullptr: the built-in words).
void SetInterfaceWords(const CIniDocument* document);
