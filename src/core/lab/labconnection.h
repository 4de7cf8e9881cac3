#pragma once

#include "core/lab/labpublisher.h"
#include "core/lab/labsettings.h"
#include "core/result.h"

// The connection a bench publishes with: the broker of the settings' URL, the bench name (the host
// name when none is set), the user and the password read from its file. nullopt-like: an error says
// what is wrong (a bad URL, an invalid bench name, a password file others may read).
// program: "momentrix" or "momentrix-cli".
CExpected<SLabConnection> LabConnectionOf(const SLabSettings& settings, const QString& program);
