#pragma once

#include <QStringList>

// momentrix-cli sensor decode ID | lookup ID | show FILE.p  [--json]; sensor write (sensorwrite.h)
// Exit status: 0 done, 1 nothing known (ID does not decode, unknown sensor, unreadable file),
// 2 usage.
int RunSensorCommand(const QStringList& args);
