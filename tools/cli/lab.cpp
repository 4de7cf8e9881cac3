// lab listen: the lab's side of the benches' live readings (docs/lab.md).
#include "lab.h"

#include "printable.h"

#include "core/lab/labarchive.h"
#include "core/lab/labconnection.h"
#include "core/lab/labsubscriber.h"
#include "core/lab/labtopics.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <optional>

namespace {

// The handler does no more than set this flag, because printing or freeing memory inside a signal
// handler is not allowed. The subscriber's run() is given the flag and ends on it.
std::atomic<bool> g_stop{false};

void OnStopSignal(int) {
    g_stop = true;
}

int LabUsage() {
    std::fprintf(stderr,
                 "usage: momentrix-cli lab listen URL [--bench NAME] [--archive DIR]\n"
                 "                                 [--user USER] [--password-file FILE] [--cafile FILE]\n"
                 "  URL: mqtt://host[:port] or mqtts://host[:port]. Prints what the benches\n"
                 "  publish until Ctrl+C; --archive writes each bench's experiment into DIR\n"
                 "  as a data file when it stops or is saved.\n");
    return 2;
}

// settings.bench holds the --bench filter here, not this program's own name on the broker;
// RunLabCommand swaps the two in a copy.
struct ListenArgs {
    SLabSettings settings; // url, bench filter, user, password file, CA file
    QString archive;
};

std::optional<ListenArgs> ParseArgs(const QStringList& args) {
    if (args.size() < 2 || args[0] != QLatin1String("listen"))
        return std::nullopt;
    ListenArgs parsed;
    parsed.settings.url = args[1];
    // Options come as name and value, hence the step of 2: in "listen URL --bench A" the name is
    // args[2] and the value args[3]. A name at the end without a value is refused, and a repeated
    // option keeps its last value.
    for (qsizetype i = 2; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return std::nullopt;
        const QString& name = args[i];
        const QString& value = args[i + 1];
        if (name == QLatin1String("--bench"))
            parsed.settings.bench = value;
        else if (name == QLatin1String("--archive"))
            parsed.archive = value;
        else if (name == QLatin1String("--user"))
            parsed.settings.user = value;
        else if (name == QLatin1String("--password-file"))
            parsed.settings.passwordFile = value;
        else if (name == QLatin1String("--cafile"))
            parsed.settings.caFile = value;
        else
            return std::nullopt;
    }
    return parsed;
}

// The switch has no default, so a compiler can warn when a new kind lacks a name. The "?" after it
// only serves values outside the enumeration.
const char* KindName(LabTopic::Kind kind) {
    switch (kind) {
    case LabTopic::Kind::Status:
        return "status";
    case LabTopic::Kind::Sensor:
        return "sensor";
    case LabTopic::Kind::Experiment:
        return "experiment";
    case LabTopic::Kind::Reading:
        return "reading";
    }
    return "?";
}

// The message as a line: JSON written again compactly (so no control character of the network
// reaches the terminal), or what it was when it is no JSON object.
QString Shown(QByteArrayView payload) {
    // A payload over the limit is not even parsed; one of exactly kMaxLabPayload bytes still is.
    if (payload.size() <= kMaxLabPayload) {
        const QJsonDocument document = QJsonDocument::fromJson(payload.toByteArray());
        if (document.isObject())
            return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
    }
    // Valid JSON that is not an object ends here too: "[1,2]" is shown as "(5 bytes that are no
    // message)".
    return QStringLiteral("(%1 bytes that are no message)").arg(payload.size());
}

} // namespace

int RunLabCommand(const QStringList& args) {
    const std::optional<ListenArgs> parsed = ParseArgs(args);
    if (!parsed)
        return LabUsage();
    const ListenArgs& a = *parsed;
    // Without --bench the name is empty and there is nothing to check. A given name becomes part
    // of the topic filter, so it is checked before the filter is built.
    if (!a.settings.bench.isEmpty() && !IsBenchName(a.settings.bench)) {
        std::fprintf(stderr, "\"%s\" is no bench name\n", qUtf8Printable(printable(a.settings.bench)));
        return 1;
    }
    SLabSettings settings = a.settings;
    // The filter must be saved before the next line overwrites the name; the other way round the
    // program would listen only for a bench called "listener".
    const QString benchFilter = settings.bench;
    settings.bench = QStringLiteral("listener"); // the connection needs a name of its own; not published
    const CExpected<SLabConnection> connection = LabConnectionOf(settings, QStringLiteral("momentrix-cli"));
    if (!connection) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(printable(connection.error())));
        return 1;
    }
    // Stays empty without --archive, and the message callback tests it before each use.
    std::optional<CLabArchive> archive;
    if (!a.archive.isEmpty()) {
        // An existing folder is used as it is, otherwise it is made with its parents. Doing this
        // before connecting means a bad folder ends the program at once, not when the first
        // experiment is finished.
        if (!QFileInfo(a.archive).isDir() && !QDir().mkpath(a.archive)) {
            std::fprintf(stderr, "cannot make the folder %s\n", qUtf8Printable(printable(a.archive)));
            return 1;
        }
        archive.emplace(a.archive);
    }
    // Installed only now, so Ctrl+C during the checks above still ends the program in the ordinary
    // way.
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    std::signal(SIGHUP, OnStopSignal);
    // Writing to a connection the broker has closed would otherwise raise SIGPIPE and kill the
    // process; ignored, the write fails with an error instead.
    std::signal(SIGPIPE, SIG_IGN);

    CLabSubscriber subscriber(*connection, LabTopic::filter(benchFilter));
    // Both callbacks capture locals by reference, so they must not be called after this function
    // returns. The first gets the messages, the second the changes of the connection.
    subscriber.run(
        g_stop,
        [&](const QString& topic, QByteArrayView payload) {
            // A topic that does not parse is dropped whole, neither printed nor archived.
            const auto parsedTopic = LabTopic::parse(topic);
            if (!parsedTopic)
                return;
            // Sensor records come per slot, so the slot's number joins the word, as in "sensor/2".
            QString kind = QString::fromLatin1(KindName(parsedTopic->kind));
            if (parsedTopic->kind == LabTopic::Kind::Sensor)
                kind += u'/' + QString::number(parsedTopic->slot);
            // Printed before the archive sees the message, so the line appears even if archiving
            // fails.
            std::printf("%s %s %s\n", qUtf8Printable(parsedTopic->bench), qUtf8Printable(kind),
                        qUtf8Printable(printable(Shown(payload))));
            if (archive) {
                // There are three results: no value when there is nothing to report, a value
                // holding the written file, or a value holding an error. The outer test tells the
                // first apart, the inner one the other two. A failed write is reported and
                // listening goes on.
                if (const auto written = archive->take(*parsedTopic, payload)) {
                    if (*written)
                        std::printf("%s archived %s (%llu readings%s)\n", qUtf8Printable(parsedTopic->bench),
                                    qUtf8Printable(printable((*written)->path)),
                                    static_cast<unsigned long long>((*written)->readings),
                                    (*written)->missing > 0
                                        ? qUtf8Printable(
                                              QStringLiteral(", %1 never arrived").arg((*written)->missing))
                                        : "");
                    else
                        std::fprintf(stderr, "cannot archive: %s\n",
                                     qUtf8Printable(printable(written->error())));
                }
            }
            // Standard output is block-buffered when it goes to a pipe or file; without the flush
            // a reader would see messages late and in batches.
            std::fflush(stdout);
        },
        [&](bool connected, const QString& reason) {
            // Connection news goes to standard error, leaving only bench lines on standard output.
            // A failed connection is just reported here and does not change the exit status.
            if (connected)
                std::fprintf(stderr, "listening to %s on %s\n", qUtf8Printable(LabTopic::filter(benchFilter)),
                             qUtf8Printable(printable(a.settings.url)));
            else
                std::fprintf(stderr, "not connected to %s: %s\n", qUtf8Printable(printable(a.settings.url)),
                             qUtf8Printable(printable(reason)));
        });
    return 0;
}
