/*
 * Turns the settings into the parameters of one connection and stops at the first part that fails:
 * the broker URL, then the bench name, then the password file. Nothing is contacted here.
 */
#include "core/lab/labconnection.h"

#include "core/version/programversion.h"

CExpected<SLabConnection> LabConnectionOf(const SLabSettings& settings, const QString& program) {
    const CExpected<SBrokerAddress> address = ParseBrokerUrl(settings.url);
    if (!address)
        return SError{address.error()};
    const CExpected<QString> bench = BenchNameOf(settings);
    if (!bench)
        return SError{bench.error()};
    SLabConnection c;
    c.host = address->host;
    c.port = address->port;
    c.tls = address->tls;
    c.caFile = settings.caFile;
    c.bench = *bench;
    c.user = settings.user;
    // Without a password file the password stays empty. A file that is named but cannot be read
    // fails the whole call.
    if (!settings.passwordFile.isEmpty()) {
        CExpected<QByteArray> password = ReadPasswordFile(settings.passwordFile);
        if (!password)
            return SError{password.error()};
        c.password = std::move(*password);
    }
    c.program = program;
    c.version = GetFileVersionText();
    return c;
}
