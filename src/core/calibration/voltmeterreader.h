#pragma once

#include <atomic>
#include <cstdint>

#include <QString>
#include <QThread>

// A voltmeter reader: a thread of its own that owns one serial port (57600 baud, 8 data bits, no
// parity, 1 stop bit, DTR and RTS on, no flow control), only listens, and turns the voltmeter's
// lines into readings. While the port cannot be opened it tries again every 200 ms; when an open
// port fails (a line error, the device gone) it closes it, says so and goes back to opening.
// Stop() ends it at once, from opening as from reading.
//
// Readings are announced from the reader's thread only while CalibrationRunning() is set; a
// receiver on the user-interface thread gets them queued, so the reader never waits for the window
// and a stop can never wait for a reader that waits for the window.
class TReadVoltmetrData final : public QThread {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TReadVoltmetrData)

public:
    static constexpr int kRetryMs = 200;
    static constexpr int kBaudRate = 57600;

    // device: what to open (see DeviceOfPort); index: 0 the left voltmeter, 1 the right one.
    TReadVoltmetrData(QString device, int index, QObject* parent = nullptr);
    // Stops the reader and waits for it.
    ~TReadVoltmetrData() override;

    // Port numbers 1 to 100 reach their devices through the sensor-link library's port table
    // (COMn on Windows; the table, MOMENTRIX_PORTn or the built-in default elsewhere). Any other
    // number has no device.
    static QString DeviceOfPort(int port);

    // Safe from any thread; the reader ends as soon as its event loop sees it.
    void Stop();

    int index() const { return m_index; }
    const QString& device() const { return m_device; }
    // The most recent converted reading (also those not passed on).
    double reading() const { return m_reading.load(); }
    // Attempts to open the port so far, and lines received that gave no reading.
    std::uint64_t openAttempts() const { return m_openAttempts.load(); }
    std::uint64_t droppedLines() const { return m_droppedLines.load(); }

signals:
    // From the reader's thread.
    void readingReceived(int index, double reading);
    void portOpened(int index);
    // The open port failed; the reader closed it and is trying to open it again.
    void linkLost(int index);

protected:
    void run() override;

private:
    const QString m_device;
    const int m_index;
    std::atomic<bool> m_stop{false};
    std::atomic<double> m_reading{0.0};
    std::atomic<std::uint64_t> m_openAttempts{0};
    std::atomic<std::uint64_t> m_droppedLines{0};
};
