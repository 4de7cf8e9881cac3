/*
 * Lists the serial ports and sensor slots, or stores one slot's device and port number.
 * RunPortsCommand picks the branch; List first gathers everything into two JSON arrays and then
 * prints them as one document or builds the text form from them, so both forms rest on the same
 * data. Set checks its arguments before it writes anything. The status is 0 when done, 1 when the
 * settings could not be written and 2 for wrong usage.
 */
#include "ports.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSerialPortInfo>
#include <QTextStream>

#include <cstdio>

#include "core/settings/portdevices.h"
#include "core/settings/settings.h"
#include "core/settings/settingswriteerror.h"

namespace {

int Fail(const QString& text, int code) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
    return code;
}

int List(bool json) {
    LoadSlotSetup();
    QJsonArray present;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) {
        present.append(QJsonObject{{QStringLiteral("device"), port.systemLocation()},
                                   {QStringLiteral("stable"), StableDeviceName(port.systemLocation())},
                                   {QStringLiteral("description"), port.description()},
                                   {QStringLiteral("manufacturer"), port.manufacturer()},
                                   {QStringLiteral("serialNumber"), port.serialNumber()}});
    }
    QJsonArray slotRows;
    for (int slot = 0; slot < 4; ++slot) {
        const int port = SlotPorts()[slot];
        // "device" is the stored setting, "opens" the device that results from it and the port
        // number, and "environment" tells whether the environment names one for that port.
        slotRows.append(QJsonObject{{QStringLiteral("slot"), slot + 1},
                                    {QStringLiteral("port"), port},
                                    {QStringLiteral("device"), SlotDevices()[slot]},
                                    {QStringLiteral("opens"), EffectivePortDevice(port, SlotDevices()[slot])},
                                    {QStringLiteral("environment"), !EnvironmentPortDevice(port).isEmpty()}});
    }
    QTextStream out(stdout);
    if (json) {
        out << QJsonDocument(
                   QJsonObject{{QStringLiteral("present"), present}, {QStringLiteral("slots"), slotRows}})
                   .toJson(QJsonDocument::Indented);
        return 0;
    }
    out << "Serial ports present:\n";
    if (present.isEmpty())
        out << "  (none)\n";
    for (const QJsonValue& value : present) {
        const QJsonObject port = value.toObject();
        out << "  " << port[QStringLiteral("device")].toString();
        for (const char* key : {"description", "manufacturer", "serialNumber"})
            if (const QString text = port[QLatin1String(key)].toString(); !text.isEmpty())
                out << "  " << text;
        // The stable name is added only where it differs, so the same path is not printed twice.
        if (port[QStringLiteral("stable")] != port[QStringLiteral("device")])
            out << "  " << port[QStringLiteral("stable")].toString();
        out << "\n";
    }
    out << "Slots (slot, port, device it opens):\n";
    for (const QJsonValue& value : slotRows) {
        const QJsonObject slot = value.toObject();
        out << "  " << slot[QStringLiteral("slot")].toInt() << "  " << slot[QStringLiteral("port")].toInt()
            << "  " << slot[QStringLiteral("opens")].toString();
        // The environment is tested first, so a slot on port 3 with such a variable shows
        // (MOMENTRIX_PORT3) even when its stored device is empty.
        if (slot[QStringLiteral("environment")].toBool())
            out << "  (MOMENTRIX_PORT" << slot[QStringLiteral("port")].toInt() << ")";
        else if (slot[QStringLiteral("device")].toString().isEmpty())
            out << "  (by number)";
        out << "\n";
    }
    return 0;
}

int Set(const QStringList& arguments) {
    // The list still starts with "set" itself: three entries are set SLOT DEVICE, five add --port
    // N.
    if (arguments.size() != 3 && arguments.size() != 5)
        return Fail(QStringLiteral("usage: ports set SLOT DEVICE [--port N]"), 2);
    bool ok = false;
    // Slots are 1 to 4 for the user and 0 to 3 inside, so "4" becomes 3 and "0" becomes -1, which
    // is refused.
    const int slot = arguments[1].toInt(&ok) - 1;
    if (!ok || slot < 0 || slot > 3)
        return Fail(QStringLiteral("SLOT is 1 to 4"), 2);
    // Zero stands for no --port; it lies outside the accepted 1 to 30, so it cannot be mistaken
    // for a given number.
    int port = 0;
    if (arguments.size() == 5) {
        port = arguments[4].toInt(&ok);
        if (arguments[3] != QLatin1String("--port") || !ok || port < 1 || port > 30)
            return Fail(QStringLiteral("--port takes 1 to 30"), 2);
    }
    const QString device = arguments[2].trimmed();
    try {
        // Two separate writes, the port first: if that one throws, the device is not written.
        if (port != 0)
            WriteSlotPort(slot, port);
        WriteSlotDevice(slot, device);
    } catch (const CSettingsWriteError& error) {
        return Fail(error.message(), 1);
    }
    return 0;
}

} // namespace

int RunPortsCommand(const QStringList& arguments) {
    if (arguments.isEmpty())
        return List(false);
    // The whole list is compared, so --json followed by anything else ends in the usage text.
    if (arguments == QStringList{QStringLiteral("--json")})
        return List(true);
    if (arguments.first() == QLatin1String("set"))
        return Set(arguments);
    return Fail(QStringLiteral("usage: ports [--json] | ports set SLOT DEVICE [--port N]"), 2);
}
