#pragma once

#include <QStringList>

// voltmeter --port N [--device PATH] [--seconds S]: reads a voltmeter as the calibration window
// does and prints each accepted reading.
int RunVoltmeterCommand(const QStringList& arguments);

// calib show [KEY] | calib set KEY K U: the calibration table of the program folder.
int RunCalibCommand(const QStringList& arguments);
