/*
 * Runs the voltmeter reader under the application's event loop and prints its readings, one per
 * line, to standard output, with status messages on standard error. The reader's signals update
 * local variables, and these decide the exit code once the loop has ended and the reader has
 * stopped. A QCoreApplication must exist before the call.
 */
#include "voltmeter.h"

#include <cstdint>
#include <cstdio>

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

#include "core/calibration/calibrationrunning.h"
#include "core/calibration/voltmeterreader.h"
#include "senslink/senslink.h"

namespace {

int usage() {
    std::fputs("usage: momentrix-cli voltmeter --port N [--device PATH] [--seconds S]\n", stderr);
    return 2;
}

} // namespace

int RunVoltmeterCommand(const QStringList& arguments) {
    int port = 0;
    QString device;
    double seconds = 0; // 0: until interrupted
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // Options come in pairs of name and value, so a name without a value after it is a usage
        // error.
        if (i + 1 >= arguments.size())
            return usage();
        const QString& name = arguments[i];
        const QString& value = arguments[++i];
        bool ok = true;
        if (name == QLatin1String("--port"))
            port = value.toInt(&ok);
        else if (name == QLatin1String("--device"))
            device = value;
        else if (name == QLatin1String("--seconds"))
            seconds = value.toDouble(&ok);
        else
            return usage();
        if (!ok)
            return usage();
    }
    // The port starts at 0, which this test refuses, so leaving out --port also ends in the usage
    // text.
    if (port < 1 || port > 100 || seconds < 0)
        return usage();
    if (!device.isEmpty())
        SenslinkSetPortDevice(port, device.toLocal8Bit().constData());
    const QString path = TReadVoltmetrData::DeviceOfPort(port);
    std::fprintf(stderr, "voltmeter on port %d (%s)\n", port, qPrintable(path));

    // Every accepted reading is passed on, as during a calibration.
    CalibrationRunning() = true;
    TReadVoltmetrData reader(path, 0);
    QTextStream out(stdout);
    std::uint64_t readings = 0;
    bool opened = false;
    // With the application as context, the lambda runs in the application's thread even if the
    // signal comes from another, so the counter and the stream need no lock.
    QObject::connect(&reader, &TReadVoltmetrData::readingReceived, QCoreApplication::instance(),
                     [&out, &readings](int, double value) {
                         ++readings;
                         out << QString::number(value, 'f', 7) << '\n';
                         // Flushed per reading, so a program at the other end of a pipe gets it at
                         // once.
                         out.flush();
                     });
    QObject::connect(&reader, &TReadVoltmetrData::portOpened, QCoreApplication::instance(),
                     [port, &opened](int) {
                         opened = true;
                         std::fprintf(stderr, "port %d open\n", port);
                     });
    QObject::connect(&reader, &TReadVoltmetrData::linkLost, QCoreApplication::instance(),
                     [port](int) { std::fprintf(stderr, "port %d lost, trying again\n", port); });
    // The timer takes whole milliseconds: 2.5 seconds become 2500. At 0 no timer is set.
    if (seconds > 0)
        QTimer::singleShot(static_cast<int>(seconds * 1000), QCoreApplication::instance(),
                           &QCoreApplication::quit);
    reader.start();
    QCoreApplication::exec();
    reader.Stop();
    reader.wait();
    // Queued readings still on their way are printed before the verdict.
    QCoreApplication::processEvents();
    // Dropped lines are reported but leave the exit code alone.
    if (const std::uint64_t dropped = reader.droppedLines(); dropped > 0)
        std::fprintf(stderr, "%llu line(s) dropped\n", static_cast<unsigned long long>(dropped));
    // A run without a single reading measured nothing: it fails, as a recording without one does.
    if (!opened) {
        // Tested before the reading count, so a port that never opened is not reported as a silent
        // voltmeter.
        std::fprintf(stderr, "cannot open port %d (%s)\n", port, qPrintable(path));
        return 1;
    }
    if (readings == 0) {
        std::fprintf(stderr, "no reading from the voltmeter on port %d (%s)\n", port, qPrintable(path));
        return 1;
    }
    return 0;
}
