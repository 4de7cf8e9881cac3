#pragma once

#include <QString>

#include <vector>

// The slots a measuring command opens: one per --port, in the order given (the first is slot 1),
// up to four, each port once. A --device belongs to the --port before it; one given before any
// --port belongs to the first, so a command with one port reads its arguments as it always did.
struct PortArg {
    int port = 0;
    QString device; // empty: the port's own device
};

class PortArgs final {
public:
    static constexpr int kMaxPorts = 4;

    // Takes "--port" with `value`; false for no whole number above 0 (or above maxPort), a fifth
    // port or one given twice.
    bool addPort(const QString& value, int maxPort = 0x7fffffff);
    // Takes "--device"; false for a second device of one port.
    bool addDevice(const QString& value);
    // The ports; a device given without any port is dropped (the port check refuses that run).
    const std::vector<PortArg>& ports() const { return m_ports; }

private:
    std::vector<PortArg> m_ports;
    QString m_leadingDevice;
};
