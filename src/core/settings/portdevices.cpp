/*
 * Decides which serial device a port number opens and enters the slots' choices in the sensor-link
 * library's table. The environment comes first, then the slot's device, then the library's
 * default: EffectivePortDevice answers this for one port, ApplySlotDevices carries it out for the
 * four slots. The ports entered are remembered between calls so that the next call can withdraw
 * them.
 */
#include "core/settings/portdevices.h"

#include <array>
#include <set>

#include <QDir>
#include <QFileInfo>

#include "core/settings/settings.h"
#include "senslink/senslink.h"

namespace {

// The library reads MOMENTRIX_PORTn for every port number it takes.
constexpr int kEnvironmentPorts = 255;

// Port numbers this program put into the library's table.
std::set<int>& PortsSet() {
    static std::set<int> ports;
    return ports;
}

} // namespace

QString EnvironmentPortDevice(int port) {
    if (port < 1 || port > kEnvironmentPorts)
        return {};
    return qEnvironmentVariable(qPrintable(QStringLiteral("MOMENTRIX_PORT%1").arg(port)));
}

QString DefaultPortDevice(int port) {
    // Zero-filled, so the text is empty if the call writes nothing.
    std::array<char, 512> name{};
    SenslinkGetDefaultPortDevice(port, name.data(), static_cast<std::int32_t>(name.size()));
    return QString::fromLocal8Bit(name.data());
}

QString EffectivePortDevice(int port, const QString& slotDevice) {
    if (const QString env = EnvironmentPortDevice(port); !env.isEmpty())
        return env;
    return slotDevice.isEmpty() ? DefaultPortDevice(port) : slotDevice;
}

void ApplySlotDevices() {
    // A slot may have changed its number or lost its device since the last call; without this its
    // old port would keep the old device.
    for (int port : PortsSet())
        SenslinkSetPortDevice(port, nullptr);
    PortsSet().clear();
    std::set<int> seen;
    for (int slot = 0; slot < 4; ++slot) {
        const int port = SlotPorts()[slot];
        const QString& device = SlotDevices()[slot];
        // A number shared with an earlier slot keeps that slot's choice, device or none.
        if (!seen.insert(port).second || device.isEmpty() || !EnvironmentPortDevice(port).isEmpty())
            continue;
        SenslinkSetPortDevice(port, device.toLocal8Bit().constData());
        PortsSet().insert(port);
    }
}

QString StableDeviceName(const QString& device) {
    // Empty for a path that does not exist, such as an unplugged adapter; the name then comes back
    // unchanged.
    const QString target = QFileInfo(device).canonicalFilePath();
    if (target.isEmpty())
        return device;
    const QDir links(QStringLiteral("/dev/serial/by-id"));
    // The links lead to device nodes, which are not regular files, so QDir::System is needed to
    // list them.
    for (const QFileInfo& link : links.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        if (link.isSymLink() && link.canonicalFilePath() == target)
            return link.absoluteFilePath();
    return device;
}
