#pragma once

#include "core/datafile/experiment.h"

#include <QByteArray>
#include <QString>

class QIODevice;

// The experiment as comma-separated values (RFC 4180: CRLF line ends, fields with a comma, quote or
// line break quoted, quotes doubled), UTF-8. Every series holding points contributes two columns,
// its own time and its values, headed "<title> time" and "<title>"; shorter series leave their
// fields empty below their last point. Numbers are the shortest text that reads back as the same
// 32-bit real, with a point.
bool WriteCsv(QIODevice& out, const ExperimentData& data);

// One field, quoted when RFC 4180 requires it.
QByteArray CsvField(const QString& text);
