/*
 * Checks and collects port and device arguments in command-line order; a device goes to the latest
 * port, or waits in m_leadingDevice for the first.
 */
#include "portargs.h"

bool PortArgs::addPort(const QString& value, int maxPort) {
    bool ok = false;
    const int port = value.toInt(&ok);
    if (!ok || port <= 0 || port > maxPort || m_ports.size() >= kMaxPorts)
        return false;
    for (const PortArg& given : m_ports)
        if (given.port == port)
            return false;
    m_ports.push_back({port, m_ports.empty() ? m_leadingDevice : QString()});
    return true;
}

bool PortArgs::addDevice(const QString& value) {
    QString& target = m_ports.empty() ? m_leadingDevice : m_ports.back().device;
    // An empty value is accepted and leaves the target open to a later device.
    if (!target.isEmpty())
        return false;
    target = value;
    return true;
}
