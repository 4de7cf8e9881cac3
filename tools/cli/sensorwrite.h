#pragma once

#include <QStringList>

// momentrix-cli sensor write: creates a sensor file, or edits one (--from), without the dialog.
// Arguments after "write". Exit status: 0 written, 1 not written, 2 usage.
int RunSensorWrite(const QStringList& args);
