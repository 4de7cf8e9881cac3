#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QString>

// Section "Network" of Settings.INI: where the bench publishes its live readings (docs/lab.md). A
// bench with no MQTT_URL publishes nothing and opens no connection.
struct SLabSettings {
    QString url;          // MQTT_URL: mqtt://host[:port] or mqtts://host[:port]; empty = off
    QString bench;        // BENCH: the bench's name in the topics; empty = the host name
    QString user;         // MQTT_USER
    QString passwordFile; // MQTT_PASSWORD_FILE: the file holding the password, never the password
    QString caFile;       // MQTT_CAFILE: the certificate authority of an mqtts:// broker
};

QString NetworkSection(); // "Network"
SLabSettings ReadLabSettings();
// One write of the file for the five keys. Throws CSettingsWriteError.
void WriteLabSettings(const SLabSettings& settings);

// The broker's address as an MQTT_URL gives it.
struct SBrokerAddress {
    QString host;
    int port = 1883;
    bool tls = false;
};
// "mqtt://host[:port]" (port 1883 by default) or "mqtts://host[:port]" (8883); a bracketed IPv6
// address is taken. No user, password, path or query: those belong in their own keys.
CExpected<SBrokerAddress> ParseBrokerUrl(const QString& url);

// A bench name goes into every topic, so it may not steer them: 1 to 64 characters of ASCII letters,
// digits, '-', '_' and '.', not starting with '.' (never an MQTT wildcard '+' or '#', a level
// separator '/', a space or a control character).
bool IsBenchName(const QString& name);
// The host name cut to a valid bench name (characters outside the set become '-'); "bench" when
// nothing usable is left.
QString DefaultBenchName();
// The bench of the settings, or the default when BENCH is empty; an error for an invalid name.
CExpected<QString> BenchNameOf(const SLabSettings& settings);

// The password from its file. Like any key file it must be a regular file of the user running the
// program that nobody else may read or write (mode 0600 or stricter), at most 4 KiB; a trailing
// line end is not part of the password. The error never contains the password.
CExpected<QByteArray> ReadPasswordFile(const QString& path);
