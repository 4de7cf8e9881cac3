/*
 * Runs the built momentrix-cli as a child process and returns its exit code and its output decoded
 * as UTF-8. Both public runners go through Run, where an empty file name selects options.input as
 * standard input.
 */
#include "support/clirun.h"

#include "support/temphome.h"

#include <QProcess>

namespace {

SCliRun Run(const QStringList& args, const SCliRunOptions& options, const QString& inputFile) {
    QProcess process;
    process.setProcessEnvironment(options.environment);
    if (!inputFile.isEmpty())
        process.setStandardInputFile(inputFile);
    process.start(BuildDir() + QStringLiteral("/momentrix-cli"), args);
    if (inputFile.isEmpty()) {
        process.write(options.input);
        // Gives the tool its end of input; one that reads to the end would otherwise wait until
        // the time-out.
        process.closeWriteChannel();
    }
    SCliRun run;
    // Also taken when the tool could not be started: the exit code stays -1 and both texts stay
    // empty.
    if (!process.waitForFinished(options.timeoutMs))
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

SCliRun RunCli(const QStringList& args, const SCliRunOptions& options) {
    return Run(args, options, QString());
}

SCliRun RunCliReading(const QString& inputFile, const QStringList& args, const SCliRunOptions& options) {
    return Run(args, options, inputFile);
}

QProcessEnvironment EnvironmentWithLocale(const QString& locale) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), locale);
    env.insert(QStringLiteral("LANG"), locale);
    return env;
}
