#include "support/clirun.h"

#include "support/temphome.h"

#include <QProcess>

namespace {

CliRun Run(const QStringList& args, const CliRunOptions& options, const QString& inputFile) {
    QProcess process;
    process.setProcessEnvironment(options.environment);
    if (!inputFile.isEmpty())
        process.setStandardInputFile(inputFile);
    process.start(BuildDir() + QStringLiteral("/momentrix-cli"), args);
    if (inputFile.isEmpty()) {
        process.write(options.input);
        process.closeWriteChannel();
    }
    CliRun run;
    if (!process.waitForFinished(options.timeoutMs))
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

CliRun RunCli(const QStringList& args, const CliRunOptions& options) {
    return Run(args, options, QString());
}

CliRun RunCliReading(const QString& inputFile, const QStringList& args, const CliRunOptions& options) {
    return Run(args, options, inputFile);
}

QProcessEnvironment EnvironmentWithLocale(const QString& locale) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), locale);
    env.insert(QStringLiteral("LANG"), locale);
    return env;
}
