#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <map>
#include <optional>

// The text of the registry store file, in the INI form the settings engine has always written it
// ("[General]" for the key's own values, `name=value` lines, values quoted and escaped as that
// engine does), read as plain strings. The engine's own reader decodes typed values
// ("@Variant(...)" is a serialised object of any size and kind) for every value of a section as
// soon as one of them is asked for; this reader never does: a value in a typed form other than a
// plain string is no value, and the file's other values stay readable.
using RegistryValues = std::map<QString, QString>; // "Name", or "Group/Name" outside [General]

// The values of the text. Lines that are no `name=value` line, list values ("a, b") and typed
// values are skipped; a repeated name keeps its last value.
RegistryValues ParseRegistryStore(QByteArrayView text);

// The text for the values, which ParseRegistryStore reads back as they are and the settings
// engine's own reader reads as the same strings.
QByteArray EncodeRegistryStore(const RegistryValues& values);

// A stored integer: decimal digits with an optional sign within 32 bits, blanks around it allowed;
// nullopt for anything else.
std::optional<qint32> ParseStoredInt(const QString& text);
