#pragma once

#include <QStringList>

// "tzu stats FILE [--from S] [--to S]": minimum, maximum, mean, RMS and number of the torque,
// speed and power readings of slot 1 in a time range, as the chart's range table gives them.
// Returns the process exit code.
int RunTzuStats(const QStringList& args);
