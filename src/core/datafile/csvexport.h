#pragma once

#include "core/datafile/experiment.h"

#include <QByteArray>
#include <QString>

class QIODevice;
class QLocale;

// How the fields and numbers of a CSV are written.
struct SCsvStyle {
    char separator = ',';
    char decimalMark = '.';
    // UTF-8 byte-order mark first: spreadsheets then read the Cyrillic titles as UTF-8 instead of
    // the system's 8-bit code page.
    bool byteOrderMark = false;

    friend bool operator==(const SCsvStyle&, const SCsvStyle&) = default;
};

// The form a spreadsheet opened under the locale reads as columns of numbers: where the locale's
// decimal mark is a comma, fields are separated by semicolons and numbers carry a comma (what
// spreadsheets take under a Russian locale); elsewhere a comma separates and a point marks the
// decimals. Both begin with a byte-order mark.
SCsvStyle SpreadsheetCsvStyle(const QLocale& locale);

// The experiment as comma-separated values (RFC 4180 in the default style: CRLF line ends, fields
// with the separator, a quote or a line break quoted, quotes doubled), UTF-8. Every series holding
// points contributes two columns, its own time and its values, headed "<title> time" and
// "<title>"; shorter series leave their fields empty below their last point. When the experiment's
// pair has both slots measured, four derived columns follow: "Derived time" (the input slot's time),
// "Efficiency, %", "Speed ratio" and "Torque ratio" (CDerivedRows); a blank value is an empty field. Numbers
// are the shortest text that reads back as the same 32-bit real, with the style's decimal mark.
bool WriteCsv(QIODevice& out, const SExperimentData& data, const SCsvStyle& style = {});

// One field, quoted when RFC 4180 requires it (the separator given counts as the comma).
QByteArray CsvField(const QString& text, char separator = ',');
