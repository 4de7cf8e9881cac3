#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// What one run of the built momentrix-cli printed and how it ended (exit code -1: it did not end in
// time).
struct SCliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

struct SCliRunOptions {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QByteArray input; // written to its standard input, a pipe that is then closed
    int timeoutMs = 60000;
};

// Runs the tool of this build; the program folder is whatever MOMENTRIX_HOME the environment names
// (a CTempHomeTest's own).
SCliRun RunCli(const QStringList& args, const SCliRunOptions& options = {});

// The same with a file (a device such as /dev/zero) as its standard input; options.input unused.
SCliRun RunCliReading(const QString& inputFile, const QStringList& args, const SCliRunOptions& options = {});

// The system's environment with LC_ALL and LANG set to a locale.
QProcessEnvironment EnvironmentWithLocale(const QString& locale);
