#pragma once

#include "core/datafile/experiment.h"
#include "core/result.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <functional>

class QIODevice;

// The text table of an experiment: eleven header lines, then one row per point of slot 0 with time,
// torque, speed and power, "%8.3f%10.1f%12.1f%14.1f" with a point whatever the locale. Windows-1251,
// lines end with a single line feed.
//
// Values are taken as CSeriesData holds them, already reduced to 32-bit reals (CSeriesData::append
// reduces the chart's doubles). Rows come from series 0 (time and torque), 8 (speed) and 4 (power)
// at the same index; when speed or power holds fewer points than torque, which no measurement
// produces, the table ends with the shortest of the three rather than read past it.
//
// With several sensors: when a slot other than slot 0 was measured (its torque, speed and power
// series all hold points), lines 1 to 9 stay, line 10 heads one group of columns per measured slot
// ("Time1,s Moment1,Nm Freq1,rpm Power1,W", then the same for the next slot), and each row holds the
// time, torque, speed and power of every measured slot at that point index, each field right-aligned
// in 8, 10, 12 and 14 characters with one space before it; a slot whose points ended earlier has a
// "-" in its fields. When the experiment's pair has both slots measured, three derived columns follow:
// "Efficiency,%" (12 wide, 2 decimals), "Ratio" (10, 4) and "TorqueRatio" (12, 4), taken from the
// input slot's row and the output's nearest point (CDerivedRows); a blank value is "-". A one-slot
// experiment is written exactly as above.
//
// `progress` (optional) is called every few thousand rows with the rows done and in all; returning
// false abandons the export and leaves any previous file in place. No global state is touched.
using TextExportProgress = std::function<bool(qint64 done, qint64 total)>;

// Lines 1 to 11. The date and time of `start` follow the locale's short date and long time formats.
QByteArray TextExportHeader(const QDateTime& start);

// One row of the table, without its line feed.
QByteArray TextExportRow(float time, float torque, float speed, float power);

std::size_t TextExportRowCount(const SExperimentData& data);

bool WriteTextExport(QIODevice& out, const QDateTime& start, const SExperimentData& data,
                     const TextExportProgress& progress = {});

// Writes the table to `path` through a temporary file, the start time taken from the header.
CStatus ExportText(const QString& path, const SExperimentData& data, const TextExportProgress& progress = {});
