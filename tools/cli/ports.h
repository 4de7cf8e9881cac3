#pragma once

#include <QStringList>

// ports [--json]: the serial ports present and the device each sensor slot's port number opens.
// ports set SLOT DEVICE [--port N]: the slot's device (empty text: the library's choice by number)
// and optionally its port number, in the program folder's Settings.INI.
int RunPortsCommand(const QStringList& arguments);
