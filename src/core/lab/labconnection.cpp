#include "core/lab/labconnection.h"

#include "core/version/programversion.h"

Expected<SLabConnection> LabConnectionOf(const SLabSettings& settings, const QString& program) {
    const Expected<SBrokerAddress> address = ParseBrokerUrl(settings.url);
    if (!address)
        return Error{address.error()};
    const Expected<QString> bench = BenchNameOf(settings);
    if (!bench)
        return Error{bench.error()};
    SLabConnection c;
    c.host = address->host;
    c.port = address->port;
    c.tls = address->tls;
    c.caFile = settings.caFile;
    c.bench = *bench;
    c.user = settings.user;
    if (!settings.passwordFile.isEmpty()) {
        Expected<QByteArray> password = ReadPasswordFile(settings.passwordFile);
        if (!password)
            return Error{password.error()};
        c.password = std::move(*password);
    }
    c.program = program;
    c.version = GetFileVersionText();
    return c;
}
