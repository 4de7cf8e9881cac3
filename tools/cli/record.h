#pragma once

#include <QStringList>

// momentrix-cli record --port N --seconds S --out FILE.tzu [--device PATH] [--average S] [--filter C]
// Exit status: 0 recorded and written, 1 no sensor / link lost / file not written (the readings
// taken before a lost link are still written), 2 usage.
int RunRecordCommand(const QStringList& args);
