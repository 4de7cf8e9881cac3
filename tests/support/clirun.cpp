#include "support/clirun.h"

#include "support/temphome.h"

#include <QProcess>

CliRun RunCli(const QStringList& args, const CliRunOptions& options) {
    QProcess process;
    process.setProcessEnvironment(options.environment);
    process.start(BuildDir() + QStringLiteral("/momentrix-cli"), args);
    process.write(options.input);
    process.closeWriteChannel();
    CliRun run;
    if (!process.waitForFinished(options.timeoutMs))
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QProcessEnvironment EnvironmentWithLocale(const QString& locale) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), locale);
    env.insert(QStringLiteral("LANG"), locale);
    return env;
}
