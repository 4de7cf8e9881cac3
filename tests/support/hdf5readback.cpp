/*
 * Runs Python in a child process, either to test that h5py can be imported or to read a file back.
 * runPython reports a failed start, a time-out and a crash alike as exit code -1. ReadHdf5Back
 * takes the script's standard output as one JSON document, so anything else printed there makes
 * the parse fail.
 */
#include "support/hdf5readback.h"

#include "support/temphome.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>

namespace {

// Debian's h5py is installed for Debian's interpreter, which a user's own Python on the PATH (a
// pyenv, a virtual environment) may shadow.
QString python() {
    const QString debian = QStringLiteral("/usr/bin/python3");
    return QFile::exists(debian) ? debian : QStringLiteral("python3");
}

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run runPython(const QStringList& args) {
    QProcess process;
    process.start(python(), args);
    Run run;
    if (!process.waitForStarted(30000)) {
        run.err = process.errorString().toUtf8();
        return run;
    }
    // Generous: a loaded machine or a sanitizer build may be slow to start the interpreter.
    if (!process.waitForFinished(120000)) {
        process.kill();
        // Lets the killed process end before its QProcess is destroyed.
        process.waitForFinished();
        run.err = "the reader did not end in time";
        return run;
    }
    // After a crash exitCode() has no meaning, so it must not pass for a 0.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

} // namespace

std::optional<QString> Hdf5ReaderMissing() {
    const Run run = runPython({QStringLiteral("-c"), QStringLiteral("import h5py, numpy")});
    if (run.exitCode == 0)
        return std::nullopt;
    return python() + QStringLiteral(": ") + QString::fromUtf8(run.err).trimmed();
}

Hdf5Readback ReadHdf5Back(const QString& h5, const QString& csv, const QString& text) {
    QStringList args{SourceDir() + QStringLiteral("/tests/tools/hdf5_readback.py"), h5};
    // The two exports go together: without a CSV the text path is not passed either.
    if (!csv.isEmpty())
        args << csv << text;
    const Run run = runPython(args);
    Hdf5Readback result;
    result.exitCode = run.exitCode;
    result.errors = QString::fromUtf8(run.err);
    QJsonParseError error{};
    result.layout = QJsonDocument::fromJson(run.out, &error).object();
    // A reader that failed keeps its own exit code and errors; only a success with unreadable
    // output is turned into -1.
    if (error.error != QJsonParseError::NoError && result.exitCode == 0) {
        result.exitCode = -1;
        result.errors += QStringLiteral("no layout printed: ") + error.errorString();
    }
    return result;
}
