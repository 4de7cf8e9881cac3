#pragma once

#include <QString>

// The serial devices of the sensor slots and the sensor-link library's port table. A slot whose
// device is set opens that device under its port number; otherwise the library chooses by number
// (COMn on Windows, MOMENTRIX_PORTn or a built-in name elsewhere). MOMENTRIX_PORTn, when set,
// always wins, so a test bench or a simulator given on the command line is never overridden by
// the settings file.

// The device MOMENTRIX_PORTn names for a port number (1..255), or empty.
QString EnvironmentPortDevice(int port);

// The device the library opens for a port number when the program sets none.
QString DefaultPortDevice(int port);

// The device the port of a slot opens with the given setting: the environment's, else the slot's
// device, else the library's default.
QString EffectivePortDevice(int port, const QString& slotDevice);

// Hands SlotPorts() / SlotDevices() to the library: ports this function set before are given back
// to the library's default first, then every slot with a device sets its port (of two slots with
// one number, the first decides). Ports the environment names are left alone.
void ApplySlotDevices();

// The stable name of a serial device: its link in /dev/serial/by-id, which names the adapter
// (maker, model, serial number) and survives re-plugging where /dev/ttyUSB0 may become ttyUSB1;
// the device itself when it has none.
QString StableDeviceName(const QString& device);
