#include "core/calibration/voltmeterreader.h"

#include <QSerialPort>
#include <QTimer>

#include "core/calibration/calibrationrunning.h"
#include "core/calibration/voltmeterline.h"
#include "senslink/senslink.h"

namespace {

constexpr int kLastPort = 100;

// What the port reported while it was being opened.
struct SOpeningErrors {
    bool unsupported = false;
};

// DTR and RTS on. A pseudo-terminal has no modem lines and refuses the request as unsupported; a
// port that refuses it for any other reason fails the opening.
bool setModemLines(QSerialPort& port, const SOpeningErrors& errors) {
    const bool dtr = port.setDataTerminalReady(true);
    const bool rts = port.setRequestToSend(true);
    if (dtr && rts)
        return true;
    if (errors.unsupported) {
        port.clearError();
        return true;
    }
    return false;
}

bool openPort(QSerialPort& port, const SOpeningErrors& errors) {
    port.clearError(); // the error of the last failure would otherwise stay
    if (!port.open(QIODevice::ReadWrite))
        return false;
    const bool ok = port.setBaudRate(TReadVoltmetrData::kBaudRate) && port.setDataBits(QSerialPort::Data8) &&
                    port.setParity(QSerialPort::NoParity) && port.setStopBits(QSerialPort::OneStop) &&
                    port.setFlowControl(QSerialPort::NoFlowControl) && setModemLines(port, errors) &&
                    port.clear(QSerialPort::AllDirections);
    if (!ok)
        port.close();
    return ok;
}

} // namespace

TReadVoltmetrData::TReadVoltmetrData(QString device, int index, QObject* parent)
    : QThread(parent), m_device(std::move(device)), m_index(index) {}

TReadVoltmetrData::~TReadVoltmetrData() {
    Stop();
    wait();
}

QString TReadVoltmetrData::DeviceOfPort(int port) {
    if (port < 1 || port > kLastPort)
        return {};
    char name[512] = {};
    SenslinkGetPortDevice(port, name, sizeof name);
    return QString::fromLocal8Bit(name);
}

void TReadVoltmetrData::Stop() {
    m_stop = true;
    quit(); // also ends an event loop that has not begun yet
}

void TReadVoltmetrData::run() {
    if (m_stop)
        return;
    QSerialPort port;
    port.setPortName(m_device);
    CVoltmeterLine line;
    QTimer retry;
    retry.setSingleShot(true);
    retry.setInterval(kRetryMs);

    // Errors reported while opening belong to the opening, not to an open port.
    bool opening = false;
    SOpeningErrors errors;
    const auto tryOpen = [&] {
        if (m_stop)
            return;
        ++m_openAttempts;
        line.reset();
        opening = true;
        errors = {};
        const bool opened = !m_device.isEmpty() && openPort(port, errors);
        opening = false;
        if (opened)
            emit portOpened(m_index);
        else
            retry.start();
    };
    connect(&retry, &QTimer::timeout, &port, tryOpen);
    connect(&port, &QSerialPort::readyRead, &port, [&] {
        const QByteArray bytes = port.readAll();
        for (const char byte : bytes) {
            const std::size_t droppedBefore = line.dropped();
            const auto value = line.feed(byte);
            if (line.dropped() != droppedBefore)
                ++m_droppedLines;
            if (!value)
                continue;
            m_reading = *value;
            if (CalibrationRunning())
                emit readingReceived(m_index, *value);
        }
    });
    connect(&port, &QSerialPort::errorOccurred, &port, [&](QSerialPort::SerialPortError error) {
        if (opening) {
            errors.unsupported = errors.unsupported || error == QSerialPort::UnsupportedOperationError;
            return;
        }
        if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError || !port.isOpen())
            return;
        port.close();
        emit linkLost(m_index);
        if (!m_stop)
            retry.start();
    });

    tryOpen();
    exec();
    port.close();
}
