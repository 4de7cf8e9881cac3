#pragma once

#include <QLoggingCategory>

// Warnings about sensor stores that the program tolerates (unwritable sensor file, oversized table,
// registry value not written).
Q_DECLARE_LOGGING_CATEGORY(lcSensors)
