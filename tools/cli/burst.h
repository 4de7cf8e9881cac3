#pragma once

#include <QStringList>

// momentrix-cli burst --port N --seconds S --out DIR [--device PATH] [--raw FILE]
// A raw recording of S seconds (2 to 60) from the sensor on port N, calculated and written as the
// window does: DIR/Record1.txt and DIR/temp.tzu; --raw also keeps the samples as a raw sample file.
// Exit status: 0 written, 1 no sensor / recording not started or cut short / file not written, 2 usage.
int RunBurstCommand(const QStringList& args);
