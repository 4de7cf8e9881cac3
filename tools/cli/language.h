#pragma once

#include <QStringList>

// language: the language files of the program folder (file, number, name), the one the stored
// number selects marked. language set N: stores N as the interface language of the next start.
int RunLanguageCommand(const QStringList& arguments);
