#pragma once

#include <QStringList>

// momentrix-cli lab listen URL [--bench NAME] [--archive DIR] [--user U] [--password-file F]
//                              [--cafile F]
// Prints what the benches publish, one line per message, until Ctrl+C or SIGTERM; with --archive
// writes each bench's experiment into DIR as a data file when its "stopped" or "saved" event comes.
// Exit status: 0 ended by a signal, 1 the broker settings are wrong, 2 usage.
int RunLabCommand(const QStringList& args);
