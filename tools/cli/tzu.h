#pragma once

#include <QStringList>

// "tzu info|export|csv|stats ...": data files for people and scripts. Returns the process exit code.
int RunTzuCommand(const QStringList& args);
