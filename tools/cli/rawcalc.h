#pragma once

#include <QStringList>

// momentrix-cli raw calc IN --id ID --out DIR
// Calculates a raw sample file with the sensor record the program finds for ID and writes
// DIR/Record1.txt and DIR/temp.tzu. Exit status: 0 written, 1 unreadable input / unknown sensor /
// file not written, 2 usage.
int RunRawCommand(const QStringList& args);
